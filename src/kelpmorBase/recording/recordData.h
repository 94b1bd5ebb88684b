// A book's entry of the settings key "record_data": how many recordings it
// has, the file numbers in slot order and the page each recording began on.
//
//   {"howMany": 2, "orderSet": [1, 3, 4, 5, 2],
//    "nameSet": [{"s": 4, "e": 1}, {"s": 0, "e": 0}, {"s": 9, "e": 0}, ...]}
//
// The list holds 100 values by book number, each 0 (no entry yet) or an entry.
#pragma once
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Result.h"

namespace fablorin::recordData {

using Json = nlohmann::ordered_json;

inline constexpr int kSlots = 5;
inline constexpr int kBooks = 100;  // length of the settings list
// The first page of a book the panel shows on: the page of a recording whose own is lost.
inline constexpr int kFirstPage = 4;

struct Mark {
    int s = 0;  // page within the book the recording began on; 0 while free
    int e = 0;  // 1 once the recording has been played back as the newest
    bool operator==(const Mark&) const = default;
};

struct Entry {
    int howMany = 0;
    std::array<int, kSlots> orderSet{1, 2, 3, 4, 5};  // file numbers; the first howMany are recordings
    std::array<Mark, kSlots> nameSet{};               // by file number (number n at [n - 1])

    int numberAt(int slot) const { return orderSet[static_cast<std::size_t>(slot - 1)]; }
    Mark& mark(int number) { return nameSet[static_cast<std::size_t>(number - 1)]; }
    const Mark& mark(int number) const { return nameSet[static_cast<std::size_t>(number - 1)]; }
    // Takes slot's recording out: its number moves to the end of orderSet,
    // the count drops and its mark is cleared. Returns the number.
    int removeSlot(int slot);
    // Lists free number n as the newest recording, begun on page.
    void list(int number, int page);
    Json toJson() const;
    bool operator==(const Entry&) const = default;
};

// A list value read back: no entry (0), an entry, or an error saying what is wrong.
engine::Result<std::optional<Entry>> parse(const Json& value);

// The recording's file name, e.g. "12_3.wav" for book 12, number 3 and style ".wav".
std::string fileName(int book, int number, const std::string& style);

}  // namespace fablorin::recordData
