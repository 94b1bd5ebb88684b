/*
 * Reads the cover text files, checks them whole and keeps the accepted ones by file name in the
 * hub. lookUp() is the way in: it forms the name, serves the book from the cache or has read() and
 * parse() load it, then picks the language's list. Errors travel up as results with a reason, and
 * listFor() turns them into a log line and an empty list.
 */
#include "kelpmorBase/covers/coverTexts.h"

#include <algorithm>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/contentFolder.h"
#include "kelpmorBase/text/textData.h"
#include "platform/Files.h"
#include "platform/JsonParse.h"
#include "platform/Log.h"

namespace fablorin::coverTexts {
namespace {

using Json = nlohmann::json;

// Gives the reason for a refusal, or nothing when the entry is good. out is filled along the way
// and may be half set after a fault.
std::optional<std::string> entryFault(const Json& e, Entry& out) {
    if (!e.is_object()) return "not an object";
    // Unknown keys are refused, so a misspelt "style" is reported instead of quietly showing a
    // heading as plain text.
    for (const auto& [key, value] : e.items())
        if (key != "text" && key != "style") return "unknown key \"" + key + "\"";
    if (!e.contains("text")) return "no \"text\"";
    if (!e["text"].is_string()) return "\"text\": not a string";
    out.text = e["text"].get<std::string>();
    if (e.contains("style")) {
        if (!e["style"].is_string()) return "\"style\": not a string";
        out.style = e["style"].get<std::string>();
    }
    return std::nullopt;
}

// The files read so far, by name: each is read once for the run.
struct ReadFiles final : engine::Record {
    std::map<std::string, Book> loaded;
};
std::map<std::string, Book>& cache(Hub& hub) { return hub.moduleStates.ensure<ReadFiles>().loaded; }

}  // namespace

engine::Result<Book> parse(const Json& file) {
    if (!file.is_object()) return engine::fail("not a JSON object");
    const auto& lans = textData::languages();
    for (const auto& [key, value] : file.items())
        if (std::find(lans.begin(), lans.end(), key) == lans.end())
            return engine::fail("unknown key \"" + key + "\"");
    Book book;
    // With the key check above, this leaves an accepted book with exactly one list per known
    // language. A list may be empty, but may not be missing.
    for (const auto& lan : lans) {
        if (!file.contains(lan)) return engine::fail("no \"" + lan + "\"");
        const Json& list = file[lan];
        if (!list.is_array()) return engine::fail(lan + ": not a list");
        List entries;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Entry entry;
            if (auto f = entryFault(list[i], entry))
                return engine::fail(lan + " entry " + std::to_string(i + 1) + ": " + *f);
            entries.push_back(std::move(entry));
        }
        book[lan] = std::move(entries);
    }
    return book;
}

engine::Result<Book> read(const std::string& path) {
    if (!engine::Files::existsAt(path)) return engine::fail("no such file");
    auto text = engine::Files::readAt(path);
    if (!text) return engine::fail(text.error());
    const auto file = engine::parseJson(text.value());
    if (file.value.is_discarded()) return engine::fail(file.reason);
    return parse(file.value);
}

std::string fileName(const std::string& bookId, bool front) {
    const std::string base = "text_data/" + bookId + "/";
    if (bookId == "qm_r_b15") return base + (front ? "insertText_2.json" : "insertText_14.json");
    return base + (front ? "front.json" : "end.json");
}

engine::Result<List> lookUp(Hub& hub, const std::string& bookId, bool front, const std::string& lan) {
    const std::string name = fileName(bookId, front);
    auto it = cache(hub).find(name);
    if (it == cache(hub).end()) {
        // A file that is missing or refused is looked for again at the next visit.
        auto book = read(contentPath(hub, name));
        if (!book) return engine::fail(book.error() + " (refused: the cover shows no texts)");
        it = cache(hub).emplace(name, std::move(book.value())).first;
    }
    // find() is used because operator[] would add an empty list for an unknown language to the
    // cached book.
    auto found = it->second.find(lan);
    if (found == it->second.end()) return engine::fail("no list for the cover language " + lan);
    // The caller gets a copy, which stays valid after forget().
    return found->second;
}

List listFor(Hub& hub, const std::string& bookId, bool front, const std::string& lan) {
    auto list = lookUp(hub, bookId, front, lan);
    if (!list) {
        engine::logLine(fileName(bookId, front), list.error());
        return {};
    }
    return std::move(list.value());
}

void forget(Hub& hub) { cache(hub).clear(); }

}  // namespace fablorin::coverTexts
