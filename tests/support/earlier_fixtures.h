// Fixtures of the earlier narration: silent WAV clips of a given length, book 4
// opened on the hub, and a cue-time table of book 4 with its three given rows.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kelpmorBase/shell/Hub.h"
#include "support/test_support.h"

namespace testsupport {

// A mono 16-bit WAV of ms milliseconds of silence at 8 kHz (folders made).
inline void writeSilentWav(const std::string& path, int ms) {
    const std::uint32_t rate = 8000, samples = rate * static_cast<std::uint32_t>(ms) / 1000, bytes = samples * 2;
    std::string out = "RIFF";
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    out.append(bytes, '\0');
    writeFile(path, out);
}

// Book 4 (pages 52 to 68) open, as the shelf opens it, in English.
inline void openBookFour(fablorin::Hub& hub) {
    hub.reading.shelveNum = 4;
    hub.reading.bookGap = "qm_r_b04/";
    hub.reading.pageGap = 51;
    hub.reading.allPage = 68;
    hub.jsonData["text"] = "en";
    hub.jsonData["voice"] = "en";
}

// Sentences of book 4's pages 3 to 16.
inline const std::vector<int>& bookFourCounts() {
    static const std::vector<int> counts{3, 1, 1, 1, 1, 1, 3, 1, 3, 1, 3, 1, 4, 3};
    return counts;
}

// Book 4's table: the given rows of pages 3 and 15, the other rows 1000 ms a sentence ("ko" 800).
inline std::string bookFourCueTimes() {
    nlohmann::json table;
    for (int k = 3; k <= 16; ++k) table["pages"].push_back(k);
    for (const char* lan : {"en", "ko"}) {
        for (int k = 3; k <= 16; ++k) {
            std::vector<int> row{0};
            for (int n = 0; n < bookFourCounts()[static_cast<std::size_t>(k - 3)]; ++n)
                row.push_back(row.back() + (std::string(lan) == "ko" ? 800 : 1000));
            if (k == 3) row = std::string(lan) == "en" ? std::vector<int>{0, 2842, 5872, 9100} : std::vector<int>{0, 1771, 4814, 7933};
            if (k == 15 && std::string(lan) == "en") row = {0, 3456, 5452, 6400, 7830};
            table[lan].push_back(row);
        }
    }
    table["ch"] = table["en"];
    return table.dump();
}

}  // namespace testsupport
