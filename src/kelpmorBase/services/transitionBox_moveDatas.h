// Tween step list presets, kept on the hub as `moveData`. Playing a preset
// copies it onto the object, so the presets never change.
#pragma once
#include <map>
#include <string>

#include "kelpmorBase/services/transitionBox_target.h"

namespace fablorin {

using MovePresets = std::map<std::string, MoveList>;

namespace transitionBox_moveDatas {
// "touched" (press bounce), "flipToRight" and "flipToLeft" (corner wobble).
MovePresets presets();
}  // namespace transitionBox_moveDatas

namespace TBM = transitionBox_moveDatas;

}  // namespace fablorin
