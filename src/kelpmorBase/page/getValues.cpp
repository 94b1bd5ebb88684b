/*
 * Computes numbered cell positions for a grid and, on request, fills a group with a box and a
 * transparent label for each. Numbering goes on from the grid's count, so a second call adds
 * positions.
 */
#include "kelpmorBase/page/getValues.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/contentFolder.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Runtime.h"

namespace fablorin::getValues {

Grid& getPosi(Hub& hub, engine::Group& group, Grid& grid, bool makeBoxes) {
    grid.boxes.clear();
    grid.boxNum.clear();
    // With 3 cells per line, startX 100, width 50 and gapX 10, position 2 is at x 160 and position
    // 4 opens the second line at x 100.
    for (int c = 1; c <= grid.cols; ++c)
        for (int r = 1; r <= grid.rows; ++r)
            grid.positions[++grid.howMany] = {grid.startX + (grid.width + grid.gapX) * static_cast<float>(r - 1),
                                              grid.startY + (grid.height + grid.gapY) * static_cast<float>(c - 1)};
    if (!makeBoxes) return grid;

    // Sized for every position so far, including those of earlier calls, because both lists start
    // empty on each call.
    grid.boxes.resize(static_cast<std::size_t>(std::max(0, grid.howMany)));
    grid.boxNum.resize(grid.boxes.size());
    for (int k = 1; k <= grid.howMany; ++k) {
        auto at = grid.positions.find(k);
        // A number without a position leaves null entries in both lists.
        if (at == grid.positions.end()) continue;
        const engine::Vec2 p = at->second;
        std::shared_ptr<engine::Shape> box;
        if (!grid.image.empty()) {
            const std::string file = contentPath(hub, "imgAdd/" + grid.image + ".png");
            box = engine::newImageRect(&group, file, 100, 100);
        } else {
            box = engine::newRoundedRect(&group, 0, 0, grid.width, grid.height, kBoxRadius);
            box->setFillColor(1, 1, 1, 1);
        }
        box->x = p.x;
        box->y = p.y;
        box->alpha = 1;
        box->name = "box_" + std::to_string(k);
        TweenBoxState& dTween = box->ensureExt<TweenBoxState>();
        GridBoxColour& dColour = box->ensureExt<GridBoxColour>();
        // Records the cell as the box's first position for the tween state.
        dTween.firstX = p.x;
        dTween.firstY = p.y;
        dColour.col_1 = dColour.col_2 = dColour.col_3 = 1;
        grid.boxes[k - 1] = box;

        auto label = engine::newText(&group, std::to_string(k), p.x, p.y, 100, grid.font, kLabelSize,
                                     engine::Text::Align::Center);
        label->alpha = 0;
        grid.boxNum[k - 1] = label;
    }
    return grid;
}

}  // namespace fablorin::getValues
