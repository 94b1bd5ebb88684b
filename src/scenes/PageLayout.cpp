#include "scenes/PageLayout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>
#include <utility>

#include "platform/Log.h"

namespace layouts_data {
const std::vector<std::pair<std::string_view, std::string_view>>& files();
}

namespace fablorin::pageLayouts {
namespace {

std::vector<std::string_view> cells(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = line.find(',', from);
        out.push_back(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) return out;
        from = comma + 1;
    }
}

std::optional<int> wholeNumber(std::string_view s) {
    int v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

bool plainName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A picture name of the images folder: no folder part, ending in ".png".
bool plainFile(std::string_view s) {
    if (s.size() <= 4 || s.substr(s.size() - 4) != ".png" || s.find("..") != std::string_view::npos) return false;
    return std::all_of(s.begin(), s.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '@'; });
}

struct Row {
    int order;
    LayoutEntry entry;
};

}  // namespace

std::string defaultFile(int page, const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return "p" + std::to_string(page) + "_" + lower + ".png";
}

void parse(std::string_view source, std::string_view text, std::map<int, PageLayout>& into) {
    auto say = [&](int line, const std::string& why) {
        engine::logLine("PageLayout", std::string(source) + " line " + std::to_string(line) + ": " + why);
    };
    std::map<int, std::vector<Row>> rows;
    std::map<int, int> shifts;
    int lineNo = 0;
    bool headerSeen = false;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t nl = text.find('\n', from);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(from, nl - from);
        from = nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (!headerSeen) {
            headerSeen = true;
            if (line != header) {
                say(lineNo, "not the layout header; file skipped");
                return;
            }
            continue;
        }
        const auto c = cells(line);
        if (line.front() == '#') {
            if (c[0] != "#shift") continue;  // a comment
            const auto page = c.size() == 3 ? wholeNumber(c[1]) : std::nullopt;
            const auto dy = c.size() == 3 ? wholeNumber(c[2]) : std::nullopt;
            if (!page || !dy) say(lineNo, "bad shift line");
            else shifts[*page] = *dy;
            continue;
        }
        if (c.size() != 9) {
            say(lineNo, "wants 9 cells, has " + std::to_string(c.size()));
            continue;
        }
        std::optional<int> n[8];
        for (int i : {0, 1, 3, 4, 5, 6, 7}) n[i] = wholeNumber(c[static_cast<std::size_t>(i)]);
        if (!n[0] || !n[1] || !n[3] || !n[4] || !n[5] || !n[6] || !n[7]) {
            say(lineNo, "a number cell is not a whole number");
            continue;
        }
        const int page = *n[0], order = *n[1];
        if (page < 1 || page > lastPage) {
            say(lineNo, "page " + std::to_string(page) + " out of 1.." + std::to_string(lastPage));
            continue;
        }
        if (order < 1) {
            say(lineNo, "order below 1");
            continue;
        }
        if (!plainName(c[2])) {
            say(lineNo, "bad name \"" + std::string(c[2]) + "\"");
            continue;
        }
        if (*n[3] <= 0 || *n[4] <= 0) {
            say(lineNo, "size not above 0");
            continue;
        }
        if (*n[7] < 0 || *n[7] > 255) {
            say(lineNo, "alpha255 out of 0..255");
            continue;
        }
        if (!c[8].empty() && !plainFile(c[8])) {
            say(lineNo, "bad picture name \"" + std::string(c[8]) + "\"");
            continue;
        }
        auto& pageRows = rows[page];
        const std::string name(c[2]);
        const bool taken = std::any_of(pageRows.begin(), pageRows.end(),
                                       [&](const Row& r) { return r.order == order || r.entry.name == name; });
        if (taken || into.count(page)) {
            say(lineNo, "page " + std::to_string(page) + " already has this order, this name or its layout");
            continue;
        }
        LayoutEntry e;
        e.name = name;
        e.file = c[8].empty() ? defaultFile(page, name) : std::string(c[8]);
        e.width = static_cast<float>(*n[3]);
        e.height = static_cast<float>(*n[4]);
        e.x = static_cast<float>(*n[5]);
        e.y = static_cast<float>(*n[6]);
        e.alpha = static_cast<float>(*n[7]) / 255.0f;
        pageRows.push_back({order, std::move(e)});
    }
    for (auto& [page, list] : rows) {
        std::stable_sort(list.begin(), list.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
        PageLayout layout;
        // The file's y is final: keep the shift apart so that building adds it back.
        if (auto s = shifts.find(page); s != shifts.end()) layout.shift = static_cast<float>(s->second);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].order != static_cast<int>(i) + 1)
                engine::logLine("PageLayout", std::string(source) + ": page " + std::to_string(page) +
                                                  " has a gap before order " + std::to_string(list[i].order));
            list[i].entry.y -= layout.shift;
            layout.entries.push_back(std::move(list[i].entry));
        }
        if (layout.entries.front().name != "pageIn")
            engine::logLine("PageLayout", std::string(source) + ": page " + std::to_string(page) +
                                              " does not start with pageIn");
        into[page] = std::move(layout);
    }
    for (const auto& [page, dy] : shifts)
        if (!rows.count(page))
            engine::logLine("PageLayout", std::string(source) + ": shift for page " + std::to_string(page) +
                                              " without rows");
}

const std::map<int, PageLayout>& all() {
    static const std::map<int, PageLayout> layouts = [] {
        std::map<int, PageLayout> out;
        for (const auto& [name, text] : layouts_data::files()) parse(name, text, out);
        return out;
    }();
    return layouts;
}

PageLayout forPage(int page) {
    const auto& layouts = all();
    if (auto it = layouts.find(page); it != layouts.end()) return it->second;
    PageLayout only;
    only.entries.push_back({"pageIn", defaultFile(page, "pageIn"), 1280, 800, 640, 400, 1});
    return only;
}

}  // namespace fablorin::pageLayouts
