/*
 * Turns short ease codes into curves that map a fraction of time to a fraction of change. The
 * curves are private and reached through one table, which curveOf searches and chaseMove uses to
 * compute a value directly. Each curve gives 0 at 0 and 1 at 1, though the back and elastic ones
 * leave that range in between.
 */
#include "kelpmorBase/animation/moveCals.h"

#include <cmath>
#include <numbers>

namespace fablorin::moveCals {

namespace {

// Sets the overshoot: outBack peaks at about 1.10 near p 0.58 before settling at 1.
constexpr double kBack = 1.70158;
// Each half of inOutBack is scaled by 0.5, so the larger constant keeps its overshoot near 10
// percent as well.
constexpr double kBackInOut = kBack * 1.525;
constexpr double kElasticPeriod = 0.3;
// A quarter period puts the sine at -1 when p is 0, so outElastic begins at -1 + 1 = 0.
constexpr double kElasticShift = kElasticPeriod / 4;

double linear(double p) { return p; }

double inQuad(double p) { return p * p; }
double outQuad(double p) { return -p * (p - 2); }
double inOutQuad(double p) {
    p *= 2;
    if (p < 1) return 0.5 * p * p;
    p -= 1;
    // Meets the first half at 0.5: there the doubled p is 1, which becomes 0 here and gives -0.5 *
    // -1.
    return -0.5 * (p * (p - 2) - 1);
}

// The power alone would give 2^-10, about 0.001, at the start, hence the exact case for 0.
double inExpo(double p) { return p == 0 ? 0 : std::pow(2, 10 * (p - 1)); }
double outExpo(double p) { return p == 1 ? 1 : 1 - std::pow(2, -10 * p); }
double inOutExpo(double p) {
    if (p == 0) return 0;
    if (p == 1) return 1;
    p *= 2;
    if (p < 1) return 0.5 * std::pow(2, 10 * (p - 1));
    return 0.5 * (2 - std::pow(2, -10 * (p - 1)));
}

constexpr double kTwoPi = 2 * std::numbers::pi;
double inElastic(double p) {
    if (p == 0) return 0;
    if (p == 1) return 1;
    p -= 1;
    return -(std::pow(2, 10 * p) * std::sin((p - kElasticShift) * kTwoPi / kElasticPeriod));
}
double outElastic(double p) {
    if (p == 0) return 0;
    if (p == 1) return 1;
    return std::pow(2, -10 * p) * std::sin((p - kElasticShift) * kTwoPi / kElasticPeriod) + 1;
}
// Two whole elastic curves, one per half.
double inOutElastic(double p) {
    if (p < 0.5) return 0.5 * inElastic(2 * p);
    return 0.5 * outElastic(2 * p - 1) + 0.5;
}

double inBack(double p) { return p * p * ((kBack + 1) * p - kBack); }
double outBack(double p) {
    p -= 1;
    return p * p * ((kBack + 1) * p + kBack) + 1;
}
double inOutBack(double p) {
    p *= 2;
    if (p < 1) return 0.5 * (p * p * ((kBackInOut + 1) * p - kBackInOut));
    // Shifting by 2 runs the second half from -1 to 0, so it ends exactly at 1.
    p -= 2;
    return 0.5 * (p * p * ((kBackInOut + 1) * p + kBackInOut) + 2);
}

double outBounce(double p) {
    // k is w squared, so the first parabola reaches 1 at p = 1 / w. The later arcs dip to 0.75,
    // 0.9375 and 0.984375.
    constexpr double k = 7.5625, w = 2.75;
    if (p < 1 / w) return k * p * p;
    if (p < 2 / w) {
        p -= 1.5 / w;
        return k * p * p + 0.75;
    }
    if (p < 2.5 / w) {
        p -= 2.25 / w;
        return k * p * p + 0.9375;
    }
    p -= 2.625 / w;
    return k * p * p + 0.984375;
}
double inBounce(double p) { return 1 - outBounce(1 - p); }
double inOutBounce(double p) {
    if (p < 0.5) return 0.5 * inBounce(2 * p);
    return 0.5 * outBounce(2 * p - 1) + 0.5;
}

double inCubic(double p) { return p * p * p; }
double outCubic(double p) {
    p -= 1;
    return p * p * p + 1;
}
double inOutCubic(double p) {
    p *= 2;
    if (p < 1) return 0.5 * p * p * p;
    p -= 2;
    return 0.5 * (p * p * p + 2);
}
double outInCubic(double p) {
    // Fast at both ends and slowest in the middle, where the halves meet at 0.5.
    if (p < 0.5) return 0.5 * outCubic(2 * p);
    return 0.5 * inCubic(2 * p - 1) + 0.5;
}

constexpr std::array<Code, 20> kCodes{{
    {"l", "linear", linear},
    {"iq", "inQuad", inQuad},
    {"oq", "outQuad", outQuad},
    {"ioq", "inOutQuad", inOutQuad},
    {"iex", "inExpo", inExpo},
    {"oex", "outExpo", outExpo},
    {"ioex", "inOutExpo", inOutExpo},
    {"ie", "inElastic", inElastic},
    {"oe", "outElastic", outElastic},
    {"ioe", "inOutElastic", inOutElastic},
    {"iba", "inBack", inBack},
    {"oba", "outBack", outBack},
    {"ioba", "inOutBack", inOutBack},
    {"ib", "inBounce", inBounce},
    {"ob", "outBounce", outBounce},
    {"iob", "inOutBounce", inOutBounce},
    {"i", "in", inCubic},
    {"o", "out", outCubic},
    {"io", "inOut", inOutCubic},
    {"oi", "outIn", outInCubic},
}};

}  // namespace

const std::array<Code, 20>& codes() { return kCodes; }

Curve curveOf(std::string_view code) {
    // The match is exact and on the code alone: "l" is found, "linear" is not. Callers must handle
    // the null result, as tickPlay does by falling back to linear.
    for (const Code& c : kCodes)
        if (c.code == code) return c.curve;
    return nullptr;
}

std::optional<double> chaseMove(std::string_view code, const std::array<double, 4>& params) {
    const auto [t, b, c, d] = params;
    Curve curve = curveOf(code);
    // Written as a negation so that a NaN duration is refused along with zero and negative ones.
    if (!curve || !(d > 0)) return std::nullopt;
    return ease(curve, t, b, c, d);
}

}  // namespace fablorin::moveCals
