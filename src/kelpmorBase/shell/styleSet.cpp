/*
 * Builds five text style records from one common base, gives three of them overrides by sentence,
 * and marks the set ready last.
 */
#include "kelpmorBase/shell/styleSet.h"

namespace fablorin {

void styleSet::init(const std::string& fontFile) {
    // Holds `fontFile` by reference, so this helper must not outlive init.
    auto base = [&fontFile](float sh, float fontSize, StyleRecord::Rgb color, bool justDown) {
        StyleRecord r;
        r.sw = 5;
        r.sh = sh;
        r.font = fontFile;
        r.fontSize = fontSize;
        r.color = color;
        r.align = "left";
        r.justDown = justDown;
        r.bg = false;
        return r;
    };
    const StyleRecord::Rgb white{1, 1, 1};
    const std::map<int, StyleRecord::Rgb> twoColours{{1, {1, 1, 0}}, {2, {0.2f, 0.7f, 0.8f}}};
    const std::map<int, float> steps{{1, 0}, {2, 10}, {3, 20}, {4, 30}};

    style_1 = base(6, 23, white, false);
    // Example: a line that sentence 3 starts gets an indent of 20 and, from `ys`, an extra gap of
    // 20; sentence 5 has no entry in either list.
    style_1.specificData.xs = steps;
    style_1.specificData.ys = steps;
    style_1.specificData.fontSize = {{1, 40}};
    style_1.specificData.justDown = {{2, true}, {3, true}, {4, true}};
    style_1.specificData.color = twoColours;

    style_2 = base(6, 30, white, true);
    style_2.specificData.xs = steps;
    style_2.specificData.fontSize = {{1, 50}};
    style_2.specificData.color = twoColours;

    style_3 = base(6, 30, white, false);
    style_3.specificData.ys = {{1, 50}, {2, 10}};

    style_normal = base(5, 23, {0, 0, 0}, false);
    style_board = base(30, 30, white, true);
    ready_ = true;
}

}  // namespace fablorin
