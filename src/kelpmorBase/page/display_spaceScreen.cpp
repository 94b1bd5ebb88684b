/*
 * Frames a content area with black rectangles on its four sides and keeps hold of them so the side
 * pair can be taken off again.
 */
#include "kelpmorBase/page/display_spaceScreen.h"

namespace fablorin {

namespace {
constexpr float kDesignWidth = 1280;
constexpr float kSideOverhang = 350;  // side masks reach this far past the content's edge

std::shared_ptr<engine::Rect> mask(engine::Group& stage, float w, float h, float ax, float ay, float x, float y) {
    auto r = engine::newRect(&stage, x, y, w, h);
    r->anchorX = ax;
    r->anchorY = ay;
    const engine::Color black{0, 0, 0, 1};
    r->fill = engine::Fill::gradient(black, black, engine::Fill::Direction::Down);
    return r;
}
}  // namespace

display_spaceScreen::Masks& display_spaceScreen::curtainMake(engine::Group& stage, float W, float H) {
    // With W 1280 each side mask is 350 wide: the left one spans x -350 to 0, the right one 1280
    // to 1630.
    const float side = (kDesignWidth - W) / 2 + kSideOverhang;
    masks_.leftBlock = mask(stage, side, H, 1, 0.5f, (W - kDesignWidth) / 2, H / 2);
    masks_.rightBlock = mask(stage, side, H, 0, 0.5f, (W + kDesignWidth) / 2, H / 2);
    masks_.topBlock = mask(stage, W, H, 0.5f, 1, W / 2, 0);
    // Starts 3 px above the bottom edge, so it overlaps the content by that strip.
    masks_.downBlock = mask(stage, W, H, 0.5f, 0, W / 2, H - 3);
    return masks_;
}

void display_spaceScreen::away() {
    for (auto* m : {&masks_.leftBlock, &masks_.rightBlock}) {
        if (*m) (*m)->removeSelf();
        m->reset();
    }
}

}  // namespace fablorin
