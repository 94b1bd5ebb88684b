/*
 * Tests the whole name first, then splits it at slashes and joins the parts that count, so
 * "a//./b/" comes out as "a/b" and "./" as "".
 */
#include "platform/zip/EntryPath.h"

namespace engine {

Result<std::string> entryPath(std::string_view name) {
    if (name.empty()) return fail("empty name");
    if (name.front() == '/') return fail("absolute path");
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return fail("drive prefix");
    for (const char c : name) {
        if (c == '\\') return fail("backslash");
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // names would be refused.
        if (static_cast<unsigned char>(c) < 0x20) return fail("control character");
    }
    std::string out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return fail("\"..\" in path");
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out.append(part);
        }
        start = end + 1;
    }
    return out;
}

}  // namespace engine
