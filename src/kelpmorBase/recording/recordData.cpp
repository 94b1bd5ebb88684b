/*
 * Keeps a book's five file numbers as one permutation, with the recordings in the first howMany
 * places and the free numbers behind them. removeSlot and list carry a number across that border
 * by rotation and adjust the count and the mark with it, so no number is added or lost. toJson
 * writes the entry out, and parse accepts it back only when its count, order and marks pass their
 * checks.
 */
#include "kelpmorBase/recording/recordData.h"

#include <algorithm>
#include <cmath>

namespace fablorin::recordData {
namespace {

// Accepts 3 and 3.0 but not 3.5; a NaN also fails, since it never equals itself.
std::optional<int> whole(const Json& v, int lo, int hi) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (std::floor(d) != d || d < lo || d > hi) return std::nullopt;
    return static_cast<int>(d);
}

}  // namespace

// The slot must lie between 1 and howMany; it is not checked here. With orderSet {1, 2, 3, 4, 5}
// and howMany 3, slot 2 gives {1, 3, 4, 5, 2} and howMany 2.
int Entry::removeSlot(int slot) {
    const auto at = orderSet.begin() + (slot - 1);
    const int n = *at;
    std::rotate(at, at + 1, orderSet.end());
    --howMany;
    mark(n) = {};
    return n;
}

void Entry::list(int number, int page) {
    // The search starts behind the recordings, so a number already listed changes nothing, nor
    // does any number once all five are in use. With {1, 3, 4, 5, 2} and howMany 2, number 5 gives
    // {1, 3, 5, 4, 2} and howMany 3.
    const auto at = std::find(orderSet.begin() + howMany, orderSet.end(), number);
    if (at == orderSet.end()) return;
    std::rotate(orderSet.begin() + howMany, at, at + 1);  // the other free numbers keep their order
    ++howMany;
    mark(number) = {page, 0};
}

Json Entry::toJson() const {
    Json names = Json::array();
    for (const Mark& m : nameSet) names.push_back({{"s", m.s}, {"e", m.e}});
    return {{"howMany", howMany}, {"orderSet", orderSet}, {"nameSet", std::move(names)}};
}

engine::Result<std::optional<Entry>> parse(const Json& value) {
    // A plain 0 is a success that holds no entry, which the caller can tell apart from a failure.
    if (value.is_number() && value.get<double>() == 0) return std::optional<Entry>();
    if (!value.is_object()) return engine::fail("neither 0 nor an entry");
    Entry e;
    const auto count = value.contains("howMany") ? whole(value["howMany"], 0, kSlots) : std::nullopt;
    if (!count) return engine::fail("howMany is not a whole number from 0 to 5");
    e.howMany = *count;
    const Json* order = value.contains("orderSet") ? &value["orderSet"] : nullptr;
    if (!order || !order->is_array() || order->size() != kSlots) return engine::fail("orderSet is not a list of 5");
    // Five values from 1 to 5 with no repeat must be all five, so this check secures the
    // permutation that the rotations rely on.
    std::array<bool, kSlots> seen{};
    for (int i = 0; i < kSlots; ++i) {
        const auto n = whole((*order)[static_cast<std::size_t>(i)], 1, kSlots);
        if (!n || seen[static_cast<std::size_t>(*n - 1)]) return engine::fail("orderSet does not hold 1 to 5 once each");
        seen[static_cast<std::size_t>(*n - 1)] = true;
        e.orderSet[static_cast<std::size_t>(i)] = *n;
    }
    const Json* names = value.contains("nameSet") ? &value["nameSet"] : nullptr;
    if (!names || !names->is_array() || names->size() != kSlots) return engine::fail("nameSet is not a list of 5");
    for (int i = 0; i < kSlots; ++i) {
        const Json& m = (*names)[static_cast<std::size_t>(i)];
        const auto s = m.is_object() && m.contains("s") ? whole(m["s"], 0, 1000) : std::nullopt;
        const auto done = m.is_object() && m.contains("e") ? whole(m["e"], 0, 1) : std::nullopt;
        if (!s || !done) return engine::fail("nameSet holds a record without s and e");
        e.nameSet[static_cast<std::size_t>(i)] = {*s, *done};
    }
    return std::optional<Entry>(e);
}

std::string fileName(int book, int number, const std::string& style) {
    return std::to_string(book) + "_" + std::to_string(number) + style;
}

}  // namespace fablorin::recordData
