// Grids of cell positions, with optional boxes and hidden number labels.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace fablorin {

struct Hub;

// A grid box's colour, 0 to 1.
struct GridBoxColour final : engine::NodeExtension {
    float col_1 = 1, col_2 = 1, col_3 = 1;
};

// rows counts cells along x, cols lines along y. Positions are numbered from
// 1 by howMany and a grid may be extended by further calls.
struct Grid {
    int cols = 0, rows = 0;
    float startX = 0, startY = 0;  // centre of the first cell
    float width = 0, height = 0;   // cell size
    float gapX = 0, gapY = 0;
    int howMany = 0;
    std::string image;  // box picture "imgAdd/<image>.png"; empty: rounded rectangles
    std::string font;   // label font file (the hub's plain-label font)

    std::map<int, engine::Vec2> positions;            // by position number
    std::vector<std::shared_ptr<engine::Shape>> boxes;  // entry k-1: box of position k
    std::vector<std::shared_ptr<engine::Text>> boxNum;  // entry k-1: label of position k
};

namespace getValues {

constexpr float kBoxRadius = 23;
constexpr float kLabelSize = 23;

// Adds cols x rows positions, line after line; with makeBoxes also a box
// named "box_<k>" and a hidden label "<k>" on every position, into the group.
Grid& getPosi(Hub& hub, engine::Group& group, Grid& grid, bool makeBoxes);

}  // namespace getValues
}  // namespace fablorin
