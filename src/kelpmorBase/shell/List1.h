// A fixed-size list indexed from 1, as the app's tables are (book 1, shelf 1 ...).
#pragma once
#include <array>
#include <cstddef>

namespace fablorin {

template <class T, std::size_t N>
struct List1 {
    std::array<T, N> items{};

    // Element i, 1 to N; out of range throws (a programming error).
    T& operator[](int i) { return items.at(static_cast<std::size_t>(i - 1)); }
    const T& operator[](int i) const { return items.at(static_cast<std::size_t>(i - 1)); }
    static constexpr int size() { return static_cast<int>(N); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
};

}  // namespace fablorin
