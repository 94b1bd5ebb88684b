/*
 * Maps curve names to plain functions of t. A caller asks easingByName once for a function
 * pointer, then calls it with its own progress. The curves keep no state, so a pointer can be
 * shared and called from any thread. Families follow one pattern: "in" starts slowly, "out"
 * mirrors it, "inOut" joins the two at t = 0.5, and "outIn" is built from the other two. Few
 * curves clamp t, so callers keep it within 0..1.
 */
#include "platform/Easing.h"

#include <cmath>
#include <string>
#include <utility>

namespace engine {
namespace {
constexpr double kPi = 3.14159265358979323846;

double linear(double t) { return t; }
double inQuad(double t) { return t * t; }
double outQuad(double t) { return t * (2 - t); }
// Both halves meet at 0.5: 2 * 0.25 = 0.5 on the left, -1 + (4 - 1) * 0.5 = 0.5 on the right.
// Changing one branch alone makes the curve jump there.
double inOutQuad(double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }
// The out curve is squeezed into the first half and the in curve into the second, each at half
// height. At t = 0.25 this is outQuad(0.5) / 2 = 0.375. The other outIn curves are built the same
// way.
double outInQuad(double t) { return t < 0.5 ? outQuad(2 * t) / 2 : 0.5 + inQuad(2 * t - 1) / 2; }
double inCubic(double t) { return t * t * t; }
double outCubic(double t) { double u = t - 1; return u * u * u + 1; }
double inOutCubic(double t) { return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }
double outInCubic(double t) { return t < 0.5 ? outCubic(2 * t) / 2 : 0.5 + inCubic(2 * t - 1) / 2; }
double inQuart(double t) { return t * t * t * t; }
double outQuart(double t) { double u = t - 1; return 1 - u * u * u * u; }
double inOutQuart(double t) { return t < 0.5 ? 8 * t * t * t * t : 1 - 8 * std::pow(t - 1, 4); }
double outInQuart(double t) { return t < 0.5 ? outQuart(2 * t) / 2 : 0.5 + inQuart(2 * t - 1) / 2; }
double inQuint(double t) { return std::pow(t, 5); }
double outQuint(double t) { return 1 + std::pow(t - 1, 5); }
double inOutQuint(double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5); }
double outInQuint(double t) { return t < 0.5 ? outQuint(2 * t) / 2 : 0.5 + inQuint(2 * t - 1) / 2; }
double inSine(double t) { return 1 - std::cos(t * kPi / 2); }
double outSine(double t) { return std::sin(t * kPi / 2); }
double inOutSine(double t) { return -(std::cos(kPi * t) - 1) / 2; }
double outInSine(double t) { return t < 0.5 ? outSine(2 * t) / 2 : 0.5 + inSine(2 * t - 1) / 2; }
// The power alone gives 2^-10, about 0.001, at t = 0; the test makes the start exactly 0. outExpo
// does the same for its end.
double inExpo(double t) { return t <= 0 ? 0 : std::pow(2, 10 * (t - 1)); }
double outExpo(double t) { return t >= 1 ? 1 : 1 - std::pow(2, -10 * t); }
double inOutExpo(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
}
double outInExpo(double t) { return t < 0.5 ? outExpo(2 * t) / 2 : 0.5 + inExpo(2 * t - 1) / 2; }
// Past t = 1 the root is of a negative number and the result is NaN, so rounding above 1 matters
// here.
double inCirc(double t) { return 1 - std::sqrt(1 - t * t); }
double outCirc(double t) { double u = t - 1; return std::sqrt(1 - u * u); }
double inOutCirc(double t) {
    return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
}
double outInCirc(double t) { return t < 0.5 ? outCirc(2 * t) / 2 : 0.5 + inCirc(2 * t - 1) / 2; }
constexpr double kBack = 1.70158;
double inBack(double t) { return t * t * ((kBack + 1) * t - kBack); }
double outBack(double t) { double u = t - 1; return u * u * ((kBack + 1) * u + kBack) + 1; }
double inOutBack(double t) {
    const double s = kBack * 1.525;
    if (t < 0.5) return (std::pow(2 * t, 2) * ((s + 1) * 2 * t - s)) / 2;
    return (std::pow(2 * t - 2, 2) * ((s + 1) * (t * 2 - 2) + s) + 2) / 2;
}
double outInBack(double t) { return t < 0.5 ? outBack(2 * t) / 2 : 0.5 + inBack(2 * t - 1) / 2; }
// Four parabolas, one per bounce. As n is d squared, the first reaches 1 at t = 1 / d; each later
// one is shifted to its own lowest point, at 0.75, 0.9375 and 0.984375. For t = 0.5 the second
// applies: t becomes -0.04545, giving 0.0156 + 0.75 = 0.7656.
double outBounce(double t) {
    const double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5 / d; return n * t * t + 0.75; }
    if (t < 2.5 / d) { t -= 2.25 / d; return n * t * t + 0.9375; }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}
double inBounce(double t) { return 1 - outBounce(1 - t); }
double inOutBounce(double t) { return t < 0.5 ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2; }
double outInBounce(double t) { return t < 0.5 ? outBounce(2 * t) / 2 : 0.5 + inBounce(2 * t - 1) / 2; }
double inElastic(double t) {
    // At t = 0 the formula gives about -0.0005 instead of 0, so the ends are returned directly.
    // This also clamps t outside 0..1.
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * (2 * kPi) / 3);
}
double outElastic(double t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * kPi) / 3) + 1;
}
double inOutElastic(double t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const double c = (2 * kPi) / 4.5;
    return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)) / 2
                   : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c)) / 2 + 1;
}
double outInElastic(double t) { return t < 0.5 ? outElastic(2 * t) / 2 : 0.5 + inElastic(2 * t - 1) / 2; }
// Rises to 1 at t = 0.5 and returns to 0 at t = 1, so an animation using it ends where it began.
double continuousLoop(double t) { return std::sin(t * kPi); }

// A curve can be found only through its row here. Names are compared exactly, including case.
const std::pair<const char*, EasingFn> kEasings[] = {
    {"linear", linear},       {"inQuad", inQuad},         {"outQuad", outQuad},
    {"inOutQuad", inOutQuad}, {"outInQuad", outInQuad},   {"inCubic", inCubic},
    {"outCubic", outCubic},   {"inOutCubic", inOutCubic}, {"outInCubic", outInCubic},
    {"inQuart", inQuart},     {"outQuart", outQuart},     {"inOutQuart", inOutQuart},
    {"outInQuart", outInQuart}, {"inQuint", inQuint},     {"outQuint", outQuint},
    {"inOutQuint", inOutQuint}, {"outInQuint", outInQuint}, {"inSine", inSine},
    {"outSine", outSine},     {"inOutSine", inOutSine},   {"outInSine", outInSine},
    {"inExpo", inExpo},       {"outExpo", outExpo},       {"inOutExpo", inOutExpo},
    {"outInExpo", outInExpo}, {"inCirc", inCirc},         {"outCirc", outCirc},
    {"inOutCirc", inOutCirc}, {"outInCirc", outInCirc},   {"inBack", inBack},
    {"outBack", outBack},     {"inOutBack", inOutBack},   {"outInBack", outInBack},
    {"inBounce", inBounce},   {"outBounce", outBounce},   {"inOutBounce", inOutBounce},
    {"outInBounce", outInBounce}, {"inElastic", inElastic}, {"outElastic", outElastic},
    {"inOutElastic", inOutElastic}, {"outInElastic", outInElastic},
    {"continuousLoop", continuousLoop},
};
}  // namespace

// Scans the table in order and never returns null, so the result can be called without a check.
// "easing.outQuad" and "outQuad" give the same function; the prefix is removed once only.
EasingFn easingByName(std::string_view name, bool* known) {
    // Accept a leading "easing." as page data may carry the library prefix.
    if (name.substr(0, 7) == "easing.") name.remove_prefix(7);
    for (const auto& [n, fn] : kEasings) {
        if (name == n) {
            if (known) *known = true;
            return fn;
        }
    }
    if (known) *known = false;
    return linear;
}

}  // namespace engine
