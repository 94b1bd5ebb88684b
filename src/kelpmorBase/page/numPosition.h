// Places of 20 dots for each digit: the first ones draw the digit, the
// others wait on a row at y 321, right to left, the last always at x 13.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>

namespace fablorin::numPosition {

constexpr int kDots = 20;
constexpr float kRowY = 321;
constexpr std::array<float, 11> kRowX = {259, 234, 209, 185, 160, 136, 111, 86, 62, 37, 13};

// One dot. Digits 1 and on are keyframe records {f, x, y, r, w, h, xs, ys, a, d}:
// f the timeline frame at which the dot stands here, then rotation, size,
// scale, alpha and delay, the same for every dot. "num_0" holds places only.
struct Dot {
    float x = 0, y = 0;
    std::optional<int> f;
    float r = 0, w = 25, h = 25, xs = 1, ys = 1, a = 1, d = 0;
};
using Digit = std::array<Dot, kDots>;

// "num_0" to "num_9".
const std::map<std::string, Digit>& table();

}  // namespace fablorin::numPosition
