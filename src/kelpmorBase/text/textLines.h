// What the page text keeps on its display objects: a sentence line (and its
// touch cover), a text group with its scrolling, and a line's colour.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Display.h"

namespace fablorin {

// A marker before a line: "dot", "dot_2" or "haveImg", with the picture's size and place.
struct LineMarker {
    std::string name;
    std::optional<float> img_w, img_h, img_x, img_y;
};

// A sentence line, a sentence object or a line's touch cover.
struct SentenceLine final : engine::NodeExtension {
    int num = 0;                                    // the sentence it belongs to
    std::weak_ptr<engine::Node> haveCover;          // the line's touch cover
    std::vector<std::weak_ptr<engine::Node>> with;  // of a sentence object: its further lines
    std::weak_ptr<engine::Group> haveGroup;         // its text group
    float haveHeight = 0;                           // its font size
    float haveGapX = 0;                             // its left gap
    std::optional<std::pair<int, int>> start_end;   // of a line and its cover: the range a long press reads
    std::vector<int> comeAlong;                     // sentences also coloured by a long press on the line
    std::optional<LineMarker> dot;
    std::weak_ptr<engine::Node> haveDot;  // the marker's picture
    // Of a cover, during a touch: the group's and the ball's y at its start.
    float scrollStart = 0, scrollStart_bar = 0;
};

// A line's own colour, 0 to 1.
struct LineColour final : engine::NodeExtension {
    float col_1 = 1, col_2 = 1, col_3 = 1;
};

// A text group and its scrolling.
struct TextGroupScroll final : engine::NodeExtension {
    float container_height = 0;
    std::optional<bool> scrollAvail;  // unset on a group hidden by the level-1 rule
    std::weak_ptr<engine::Container> guageMask;
    std::weak_ptr<engine::Line> dot_line_left;
    std::weak_ptr<engine::Image> dot_line_cover;  // the scroll ball
    float scrollTop = 0, scrollBottom = 0;        // of the ball
    std::optional<float> scrollFirstY;            // the group's rest y, at the first touch of the visit
};

}  // namespace fablorin
