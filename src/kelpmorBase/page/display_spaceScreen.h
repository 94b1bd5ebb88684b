// Black masks around the 1280 x 800 design area, for screens whose content
// area is larger.
#pragma once
#include <memory>

#include "platform/Display.h"

namespace fablorin {

class display_spaceScreen {
public:
    struct Masks {
        std::shared_ptr<engine::Rect> leftBlock, rightBlock, topBlock, downBlock;
    };

    // Makes the four masks on the stage for a content area of width x height
    // and returns them (every call makes them anew).
    Masks& curtainMake(engine::Group& stage, float width, float height);
    // Removes the side masks; the top and bottom ones stay.
    void away();
    const Masks& masks() const { return masks_; }

private:
    Masks masks_;
};

}  // namespace fablorin
