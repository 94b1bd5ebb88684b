/*
 * Loads a book's cue table from JSON once, then hands out per-page data from it. getSays finds the
 * book by its id and keeps the parsed table in the hub's module state; get picks the page's row
 * from it and pairs each sentence with its text object. get_etcSound needs no table: it forms clip
 * names from the page number and the voice. hub.reading.pageGap converts between global pages and
 * pages within the book, and must fit the open book.
 */
#include "kelpmorBase/variants/cueTimes.h"

#include <algorithm>
#include <cmath>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/variants/pageMoves.h"
#include "platform/Files.h"
#include "platform/JsonParse.h"
#include "platform/Log.h"

namespace fablorin::cueTimes {
namespace {

constexpr double kLongestClipMs = 3600000;

// The tables read so far, by book id (nothing: the book has none).
struct CueTimesState final : engine::Record {
    std::map<std::string, std::optional<CueTable>> books;
};

// Drops one closing slash, as the id is used as a folder name and a map key: "b3/" gives "b3".
std::string openBookId(const Hub& hub) {
    std::string id = hub.reading.bookGap;
    if (!id.empty() && id.back() == '/') id.pop_back();
    return id;
}

// A page with ui_info_hide is read in English whatever voice is chosen; a voice that is missing or
// no string falls back to the device language.
std::string voiceOf(Hub& hub, int N) {
    if (const auto* move = variants::pageMove(hub, N); move && move->ui_info_hide) return "en";
    const auto& v = hub.jsonData.find("voice");
    return v != hub.jsonData.end() && v->is_string() ? v->get<std::string>() : hub.texts.deviceLan;
}

}  // namespace

const std::vector<std::string>& lans() {
    static const std::vector<std::string> list{"en", "ko", "ch"};
    return list;
}

engine::Result<CueTable> parse(const nlohmann::json& file) {
    if (!file.is_object()) return engine::fail("the table is not an object");
    CueTable table;
    const auto pages = file.find("pages");
    if (pages == file.end() || !pages->is_array() || pages->empty()) return engine::fail("\"pages\" is not a list of pages");
    for (const auto& p : *pages) {
        if (!p.is_number_integer() || p.get<int>() < 1) return engine::fail("\"pages\" holds " + p.dump());
        // Equal neighbours fail too: pages 3, 3 are refused, so a page stands in the list once and
        // has one row.
        if (!table.pageList.empty() && p.get<int>() <= table.pageList.back())
            return engine::fail("\"pages\" does not rise at " + p.dump());
        table.pageList.push_back(p.get<int>());
    }
    for (const auto& lan : lans()) {
        const auto rows = file.find(lan);
        if (rows == file.end()) continue;
        if (!rows->is_array() || rows->size() != table.pageList.size())
            return engine::fail("\"" + lan + "\" wants one row per page");
        auto& out = table.rows[lan];
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const auto& row = (*rows)[i];
            const std::string where = "\"" + lan + "\" row " + std::to_string(i + 1);
            // Two is the least because the last cue is an end, not a start: 0, 1500, 3200 holds
            // two sentences.
            if (!row.is_array() || row.size() < 2) return engine::fail(where + " wants at least two cues");
            std::vector<double> cues;
            for (const auto& c : row) {
                if (!c.is_number() || !std::isfinite(c.get<double>()) || c.get<double>() != std::floor(c.get<double>()) ||
                    c.get<double>() < 0 || c.get<double>() > kLongestClipMs)
                    return engine::fail(where + " holds " + c.dump());
                if (cues.empty() && c.get<double>() != 0) return engine::fail(where + " does not start at 0");
                if (!cues.empty() && c.get<double>() <= cues.back()) return engine::fail(where + " does not rise");
                cues.push_back(c.get<double>());
            }
            out.push_back(std::move(cues));
        }
    }
    if (table.rows.empty()) return engine::fail("no language has rows");
    return table;
}

// The pointer goes into a std::map, whose elements stay put when other books are added. A missing
// or refused file is stored as an empty entry, so it is not looked for again during the run.
CueTable* getSays(Hub& hub) {
    const std::string id = openBookId(hub);
    auto& books = hub.moduleStates.ensure<CueTimesState>().books;
    auto it = books.find(id);
    if (it == books.end()) {
        std::optional<CueTable> table;
        const std::string path = hub.rt.files().path("text_data/" + id + "/cueTimes.json", engine::Folder::Documents);
        if (engine::Files::existsAt(path)) {
            auto text = engine::Files::readAt(path);
            const auto file = engine::parseJson(text ? text.value() : std::string());
            auto parsed = parse(file.value);
            const std::string why = !text ? text.error() : file.reason;
            if (parsed) table = std::move(parsed.value());
            else engine::logLine("cueTimes", path + " : " + (why.empty() ? parsed.error() : why));
        }
        if (table)
            for (int k : table->pageList)
                engine::logLine("textData", std::to_string(k + hub.reading.pageGap));
        it = books.emplace(id, std::move(table)).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::optional<PageRecord> get(Hub& hub, const PageObjects& pageObjects, int N) {
    CueTable* table = getSays(hub);
    if (!table) return std::nullopt;
    // Rebuilt on each call, since the names depend on the current pageGap and would otherwise pile
    // up.
    table->pages.clear();
    for (int k : table->pageList) table->pages.push_back("page_" + std::to_string(k + hub.reading.pageGap));
    const auto at = std::find(table->pageList.begin(), table->pageList.end(), N - hub.reading.pageGap);
    if (at == table->pageList.end()) return std::nullopt;
    // parse made sure that each language it stored has as many rows as there are pages, so one
    // index fits them all. With pageGap 20 and pageList 3, 5, page 25 is row 1.
    const std::size_t row = static_cast<std::size_t>(at - table->pageList.begin());
    PageRecord record;
    for (const auto& [lan, rows] : table->rows) {
        const auto& cues = rows[row];
        record.text_positions[lan] = cues;
        LanText& text = record.allText[lan];
        for (int j = 1; j < static_cast<int>(cues.size()); ++j) {
            text.map.push_back({j, 1});
            auto it = pageObjects.find("text_" + std::to_string(j) + "_" + lan);
            auto line = it == pageObjects.end() ? nullptr : std::dynamic_pointer_cast<engine::Text>(it->second);
            // map has an entry for each sentence, but lines and long_ only for those whose text
            // object exists.
            if (!line) continue;
            text.lines.push_back(line);
            const LongReading* l = line->ext<LongReading>();
            text.long_.push_back({l && l->long_1 ? *l->long_1 : j, l && l->long_2 ? *l->long_2 : 1});
        }
    }
    return record;
}

void get_etcSound(Hub& hub, std::vector<std::string>& names, int N) {
    const std::string lan = voiceOf(hub, N);
    if (std::find(lans().begin(), lans().end(), lan) == lans().end()) return;
    // With pageGap 20 and voice ko, page 23 gives "p3_ko". Pages past 30 leave before the retell
    // test, which compares the global page.
    const int k = N - hub.reading.pageGap;
    if (k == 1 || k == 2) names.push_back("");
    else if (k >= 3 && k <= 30) names.push_back("p" + std::to_string(k) + "_" + lan);
    else return;
    if (N == hub.reading.allPage - 1) names.push_back("retell_" + lan);
}

}  // namespace fablorin::cueTimes
