// JSON numbers read as integers: in range, cut toward zero, or refused.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/JsonNumber.h"

namespace {

using nlohmann::json;

// Fractions are cut before the range is checked: 2147483647.5 becomes 2147483647 and fits an int,
// -0.5 becomes 0 and fits even the unsigned type, but -7.9 becomes -7 and is refused there.
TEST(JsonNumber, IntegersInRangeAreReadAndTheRestRefused) {
    // An empty optional means the value must be refused for that type.
    struct Case {
        const char* text;
        std::optional<int> asInt;
        std::optional<std::uint32_t> asUint32;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"7", 7, 7u},
        {"-7", -7, std::nullopt},
        {"7.9", 7, 7u},
        {"-7.9", -7, std::nullopt},
        {"-0.5", 0, 0u},
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", std::nullopt, 2147483648u},
        {"-2147483648", -2147483647 - 1, std::nullopt},
        {"-2147483649", std::nullopt, std::nullopt},
        {"2147483647.5", 2147483647, 2147483647u},
        {"2147483648.0", std::nullopt, 2147483648u},
        {"4294967296", std::nullopt, std::nullopt},
        {"4294967299", std::nullopt, std::nullopt},  // would wrap to 3
        {"18446744073709551615", std::nullopt, std::nullopt},
        {"4e88", std::nullopt, std::nullopt},
        {"-4e88", std::nullopt, std::nullopt},
        {"1.6e59", std::nullopt, std::nullopt},
        {"\"7\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[7]", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The parser stores 7, -7 and 7.9 as different number kinds, so the table exercises each
        // of them.
        const json v = json::parse(c.text);
        EXPECT_EQ(engine::integerFrom<int>(v), c.asInt);
        EXPECT_EQ(engine::integerFrom<std::uint32_t>(v), c.asUint32);
    }
}

}  // namespace
