// Easing curves of step tables: ends, the listed values, composites, unknown codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kelpmorBase/animation/moveCals.h"

using fablorin::moveCals::chaseMove;

namespace {

double at(const char* code, double t, double b = 10, double c = 100, double d = 300) {
    auto v = chaseMove(code, {t, b, c, d});
    EXPECT_TRUE(v.has_value()) << code;
    return v.value_or(NAN);
}

// The largest value over the step and where it is, as a share of the step.
std::pair<double, double> peak(const char* code, bool lowest = false) {
    double best = lowest ? 1e9 : -1e9, where = 0;
    for (int i = 0; i <= 1000; ++i) {
        const double v = at(code, i * 0.3, 0, 1, 300);
        if (lowest ? v < best : v > best) best = v, where = i / 1000.0;
    }
    return {best, where};
}

TEST(MoveCals, EveryCodeStartsExactlyAtBAndEndsExactlyAtBPlusC) {
    ASSERT_EQ(fablorin::moveCals::codes().size(), 20u);
    for (const auto& code : fablorin::moveCals::codes()) {
        SCOPED_TRACE(std::string(code.code));
        for (double c : {100.0, -37.5, 0.9}) {
            EXPECT_EQ(*chaseMove(code.code, {0, 10, c, 300}), 10);
            EXPECT_EQ(*chaseMove(code.code, {300, 10, c, 300}), 10 + c);
        }
    }
}

TEST(MoveCals, ListedValuesOfTheCurves) {
    struct Case {
        const char* code;
        double t, expected, tolerance;
    };
    const Case cases[] = {
        {"l", 150, 60, 1e-12},
        {"ob", 150, 10 + 76.5625, 1e-9},   // middle of out-bounce
        {"ioe", 150, 60, 1e-9},            // middle of the composite elastic
        {"oi", 150, 60, 1e-9},             // middle of out-in cubic
        {"iq", 150, 35, 1e-9},
        {"oq", 150, 85, 1e-9},
        {"o", 150, 97.5, 1e-9},
        {"i", 150, 22.5, 1e-9},
        {"io", 75, 10 + 6.25, 1e-9},
        {"oex", 150, 10 + 100 * (1 - std::pow(2, -5)), 1e-9},
        {"iex", 150, 10 + 100 * std::pow(2, -5), 1e-9},
    };
    for (const auto& c : cases) EXPECT_NEAR(at(c.code, c.t), c.expected, c.tolerance) << c.code;
}

TEST(MoveCals, OvershootsOfBackAndElastic) {
    auto [outBack, outBackAt] = peak("oba");
    EXPECT_NEAR(outBack, 1.1, 0.005);
    EXPECT_NEAR(outBackAt, 0.58, 0.02);
    auto [inBack, inBackAt] = peak("iba", true);
    EXPECT_NEAR(inBack, -0.1, 0.005);
    EXPECT_NEAR(inBackAt, 0.42, 0.02);
    auto [outElastic, outElasticAt] = peak("oe");
    EXPECT_NEAR(outElastic, 1.37, 0.02);
    EXPECT_NEAR(outElasticAt, 0.13, 0.03);
    // Just after the start out-elastic is near the start, not near b + 2c.
    EXPECT_NEAR(at("oe", 0.01), 10, 1);
}

TEST(MoveCals, CompositesAreContinuousAtTheMiddle) {
    for (const char* code : {"ioe", "oi", "iob", "ioq", "io", "ioex", "ioba"}) {
        EXPECT_NEAR(at(code, 150 - 1e-6), at(code, 150 + 1e-6), 1e-3) << code;
        EXPECT_NEAR(at(code, 150), 60, 1e-6) << code;
    }
}

TEST(MoveCals, NothingIsClampedOutsideTheStep) {
    EXPECT_DOUBLE_EQ(at("l", 600), 210);
    EXPECT_DOUBLE_EQ(at("l", -300), -90);
    EXPECT_GT(at("o", 330), 110);  // past the end a cubic runs on
}

TEST(MoveCals, LongNamesUnknownCodesAndNoDurationGiveNoValue) {
    for (const char* code : {"outQuad", "linear", "", "OBA", "x"}) EXPECT_FALSE(chaseMove(code, {10, 0, 1, 100})) << code;
    EXPECT_FALSE(chaseMove("l", {10, 0, 1, 0}));
    EXPECT_EQ(fablorin::moveCals::curveOf("inOutBack"), nullptr);
    EXPECT_NE(fablorin::moveCals::curveOf("ioba"), nullptr);
}

}  // namespace
