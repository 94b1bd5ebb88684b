// Parsing JSON that comes from outside (settings, content, resources).
//
// The parser and everything that walks a value afterwards (dump, compare,
// copy) recurse once per level of nesting, so a file nested 100,000 arrays
// deep runs off the stack. parseJson() measures the nesting first, with a
// linear scan that does not recurse, and refuses text deeper than
// kMaxJsonDepth before the parser sees it. No file the app reads comes near
// that depth (the settings file is four levels deep).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace engine {

inline constexpr std::size_t kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in text: the "[" and "{" outside
// strings (escapes honoured) not closed yet. Counting stops at the first level
// past limit, which is then returned.
std::size_t jsonDepth(std::string_view text, std::size_t limit = kMaxJsonDepth);

// Why text is refused before it is parsed ("nested deeper than 64 levels"), or "".
std::string depthFault(std::string_view text);

template <class Json = nlohmann::json>
struct ParsedJson {
    Json value;          // discarded when the text is refused
    std::string reason;  // why it was refused ("not valid JSON", "nested deeper than ..."); empty when parsed
};

// An object keeping its keys in order (ordered_json) finds a key by a linear search, so
// nlohmann's own parse of one is quadratic in its keys (a million took hours); this one
// indexes each object's keys while it is built: linear. A key given twice keeps its first
// place and its last value, as nlohmann's parse does. Discarded when the text does not parse.
nlohmann::ordered_json parseOrderedLinear(std::string_view text);

// text parsed (as nlohmann::json or ordered_json), unless it does not parse or is nested
// deeper than kMaxJsonDepth.
template <class Json = nlohmann::json>
ParsedJson<Json> parseJson(std::string_view text) {
    ParsedJson<Json> out;
    out.reason = depthFault(text);
    if (!out.reason.empty()) {
        out.value = Json(Json::value_t::discarded);
        return out;
    }
    if constexpr (std::is_same_v<Json, nlohmann::ordered_json>) out.value = parseOrderedLinear(text);
    else out.value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (out.value.is_discarded()) out.reason = "not valid JSON";
    return out;
}

}  // namespace engine
