// The one table of a mode's names: each enum value with the string that
// stands for it in files, printed lines and layout data.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace fablorin {

template <class E, std::size_t N>
struct NameTable {
    std::array<std::pair<E, std::string_view>, N> rows;

    std::string name(E e) const {
        for (const auto& [value, text] : rows)
            if (value == e) return std::string(text);
        return {};
    }
    std::optional<E> parse(std::string_view text) const {
        for (const auto& [value, t] : rows)
            if (t == text) return value;
        return std::nullopt;
    }
};

}  // namespace fablorin
