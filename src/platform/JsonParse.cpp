#include "platform/JsonParse.h"

#include <unordered_map>
#include <vector>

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

namespace {

using Ordered = nlohmann::ordered_json;
using Members = Ordered::object_t::Container;  // the pairs, in order

// Builds the value as the parser reads it; each open object keeps an index of its keys.
class OrderedBuilder {
public:
    Ordered root;

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Ordered::number_integer_t v) { return put(v); }
    bool number_unsigned(Ordered::number_unsigned_t v) { return put(v); }
    bool number_float(Ordered::number_float_t v, const Ordered::string_t&) { return put(v); }
    bool string(Ordered::string_t& v) { return put(std::move(v)); }
    bool binary(Ordered::binary_t& v) { return put(Ordered::binary(std::move(v))); }
    bool start_object(std::size_t) {
        open_.push_back({put(Ordered::object()), {}});
        return true;
    }
    bool key(Ordered::string_t& k) {
        Open& o = open_.back();
        Members& members = o.value->get_ref<Ordered::object_t&>();
        const auto [at, fresh] = o.index.try_emplace(k, members.size());
        if (fresh) members.emplace_back(std::move(k), nullptr);
        slot_ = &members[at->second].second;
        return true;
    }
    bool end_object() {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back({put(Ordered::array()), {}});
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    struct Open {
        Ordered* value;
        std::unordered_map<std::string, std::size_t> index;  // objects: a key's place
    };
    std::vector<Open> open_;
    Ordered* slot_ = nullptr;  // the member the last key names

    // The place a new value goes: the root, an array's end or the member the key named.
    // An open value does not move while it is open: nothing is added to its parent then.
    template <class V>
    Ordered* put(V&& v) {
        if (open_.empty()) {
            root = Ordered(std::forward<V>(v));
            return &root;
        }
        Ordered& top = *open_.back().value;
        if (top.is_array()) {
            auto& items = top.get_ref<Ordered::array_t&>();
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *slot_ = Ordered(std::forward<V>(v));
        return slot_;
    }
};

}  // namespace

nlohmann::ordered_json parseOrderedLinear(std::string_view text) {
    OrderedBuilder b;
    if (!Ordered::sax_parse(text.begin(), text.end(), &b)) return Ordered(Ordered::value_t::discarded);
    return std::move(b.root);
}

}  // namespace engine
