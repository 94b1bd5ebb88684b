// A book's cue-time table, for narration with one clip per page: the times
// in ms into a page's clip at which its sentences start, per narration
// language, and the names of the page's clips. The table is content: the
// file "text_data/<book id>/cueTimes.json" in the documents folder
// (docs/content-format.md), read once per book and checked whole; a file
// that breaks a rule is refused with a line, and the book has no cues.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "kelpmorBase/shell/handOver.h"
#include "platform/Result.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::cueTimes {

// The languages a table has rows and clip names for.
const std::vector<std::string>& lans();

// The table: per language one row per page of `pages` (pages within the
// book), each the sentences' starts from 0 and the last sentence's end.
struct CueTable {
    std::vector<int> pageList;  // pages within the book that have rows
    std::vector<std::string> pages;  // "page_" + global page, filled by get
    std::map<std::string, std::vector<std::vector<double>>> rows;
};

// A reading of a sentence: {first cue, number of cues}.
using Reading = std::pair<int, int>;

// One language's sentences of a page record.
struct LanText {
    std::vector<std::shared_ptr<engine::Text>> lines;  // sentence j at [j - 1]
    std::vector<Reading> map;    // what a tap on sentence j reads
    std::vector<Reading> long_;  // what a long press reads; empty for a page not shown
};

struct PageRecord {
    std::map<std::string, std::vector<double>> text_positions;
    std::map<std::string, LanText> allText;
};

// The long reading a sentence object asks for: first sentence and count.
struct LongReading final : engine::NodeExtension {
    std::optional<int> long_1, long_2;
};

// Checks a decoded table.
engine::Result<CueTable> parse(const nlohmann::json& file);

// The open book's table (hub.bookGap), read on first use; null without one.
CueTable* getSays(Hub& hub);
// The record of global page N from the open book's table; nothing for a page without rows.
std::optional<PageRecord> get(Hub& hub, const PageObjects& pageObjects, int N);
// Appends the clip names of page N in the narration language: pages 1 and 2
// one "", pages 3 to 30 "p<k>_<lan>", the second-to-last page also "retell_<lan>".
void get_etcSound(Hub& hub, std::vector<std::string>& names, int N);

}  // namespace fablorin::cueTimes
