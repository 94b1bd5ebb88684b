#include "platform/JsonParse.h"

namespace engine {

std::size_t jsonDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                if (deepest > limit) return deepest;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

std::string depthFault(std::string_view text) {
    if (jsonDepth(text) <= kMaxJsonDepth) return "";
    return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

}  // namespace engine
