// `styleSet` (SS): the text style records the word-by-word text pager lays a
// text frame out with. The records live on the module for the whole run;
// users hold references to them, never copies.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Group;
}

namespace fablorin {

struct StyleRecord {
    using Rgb = std::array<float, 3>;
    // Overrides by sentence number (its place in the frame's text, from 1);
    // each list may have gaps.
    struct Specific {
        std::map<int, float> xs;  // indent of a line the sentence starts; 0 centres its first word
        std::map<int, float> ys;  // extra gap above a line the sentence starts
        std::map<int, float> fontSize;
        std::map<int, bool> justDown;
        std::map<int, Rgb> color;
    };

    float sw = 5;  // gap after each word
    float sh = 5;  // gap between lines
    std::string font;
    float fontSize = 23;
    Rgb color{0, 0, 0};
    std::string align = "left";
    bool justDown = false;  // each sentence starts a new line, except at the frame's top
    bool bg = false;        // a faint box under each word
    Specific specificData;
    // The last frame laid out with this record (written by the pager).
    std::weak_ptr<engine::Group> frame;
};

class styleSet {
public:
    // Builds the five records; fontFile is the system's default font.
    void init(const std::string& fontFile);
    bool ready() const { return ready_; }

    StyleRecord style_1, style_2, style_3, style_normal, style_board;

private:
    bool ready_ = false;
};

}  // namespace fablorin
