// Placeholder page pictures in a documents folder: one small solid PNG per
// layout entry, coloured by the entry's kind so screenshots can tell them apart.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "scenes/PageLayout.h"
#include "support/pixels.h"

namespace testsupport {

// pageIn blue, text frames yellow, retell pictures red, arrows green, anything else white.
inline Rgba placeholderColour(const std::string& name) {
    if (name == "pageIn") return {40, 90, 200, 255};
    if (name.rfind("frame_", 0) == 0) return {250, 220, 30, 255};
    if (name.rfind("items_01_", 0) == 0) return {220, 40, 40, 255};
    if (name.rfind("items_02_", 0) == 0) return {30, 200, 60, 255};
    return {255, 255, 255, 255};
}

// Writes images/<entry file> under docs for every entry of the pages' layouts.
inline void writePagePictures(const std::string& docs, const std::vector<int>& pages) {
    std::filesystem::create_directories(docs + "/images");
    for (int page : pages)
        for (const auto& e : fablorin::pageLayouts::forPage(page).entries) {
            const Rgba c = placeholderColour(e.name);
            makePng(docs + "/images/" + e.file, 8, 8, [c](int, int) { return c; });
        }
}

}  // namespace testsupport
