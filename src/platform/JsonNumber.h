#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace engine {

// A JSON number as an integer of type T, a fraction cut toward zero.
// Nothing when it is not a number or does not fit T: a plain get<T>() would
// be undefined for a double such as 4e88, and wrap for a large integer.
template <class T>
std::optional<T> integerFrom(const nlohmann::json& v) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    using Limits = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(Limits::max())) return std::nullopt;
        return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(Limits::max())) return std::nullopt;
        } else {
            if (i < static_cast<std::int64_t>(Limits::min()) || i > static_cast<std::int64_t>(Limits::max()))
                return std::nullopt;
        }
        return static_cast<T>(i);
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // Both bounds are powers of two, exact as doubles.
        const double top = std::ldexp(1.0, Limits::digits);
        const double bottom = std::is_signed_v<T> ? -top : 0.0;
        if (!(d >= bottom && d < top)) return std::nullopt;
        return static_cast<T>(d);
    }
    return std::nullopt;
}

}  // namespace engine
