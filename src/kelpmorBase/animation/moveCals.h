// Easing curves of step tables, by their short codes ("l", "oba", "ioe" ...).
//
// Each curve gives the value of a property at a moment of a step: t ms into
// the step, from b by the change c over d ms. Every curve gives exactly b at
// t = 0 and b + c at t = d; in between and beyond, the formulas run as they
// stand (nothing is clamped), so linear at t = 2d gives b + 2c.
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace fablorin::moveCals {

// A curve over the step's share p = t / d; f(0) = 0 and f(1) = 1.
using Curve = double (*)(double p);

struct Code {
    std::string_view code;  // looked up
    std::string_view name;  // label only
    Curve curve;
};

// The twenty codes, in lookup order.
const std::array<Code, 20>& codes();

// The curve of a short code, or null for any other text (long names included).
Curve curveOf(std::string_view code);

// The eased value at params {t, b, c, d}; nothing for an unknown code or d <= 0.
std::optional<double> chaseMove(std::string_view code, const std::array<double, 4>& params);

// The same with a curve already looked up.
inline double ease(Curve curve, double t, double b, double c, double d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    return b + c * curve(t / d);
}

}  // namespace fablorin::moveCals
