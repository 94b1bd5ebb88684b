// The cover text files "front.json" and "end.json" (book 15: "insertText_2.json"
// and "insertText_14.json"): per cover language, the entries of the cover panel.
// Parsed and checked whole; a refused file prints one line and shows no entries.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Result.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::coverTexts {

struct Entry {
    std::string text;
    std::optional<std::string> style;  // "title": a heading
    bool isTitle() const { return style && *style == "title"; }
};
using List = std::vector<Entry>;
using Book = std::map<std::string, List>;  // cover language to its entries

// Checks a decoded file against the format (docs/content-format.md).
engine::Result<Book> parse(const nlohmann::json& file);
// Reads and checks the file at path; a missing file is an error too.
engine::Result<Book> read(const std::string& path);

// The file name of a book's front (front = true) or end texts, under text_data/.
std::string fileName(const std::string& bookId, bool front);

// The list for lan of a book's front or end texts. The file is read at its
// first use and kept for the run; a missing or refused file, or a missing
// language, prints a line and gives an empty list.
List listFor(Hub& hub, const std::string& bookId, bool front, const std::string& lan);
// The same list, or what listFor() would print in its place.
engine::Result<List> lookUp(Hub& hub, const std::string& bookId, bool front, const std::string& lan);

// Forgets the files read so far (tests).
void forget(Hub& hub);

}  // namespace fablorin::coverTexts
