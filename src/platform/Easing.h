// Named easing curves: f(t) for t in 0..1, with f(0) = 0 and f(1) = 1.
#pragma once
#include <string_view>

namespace engine {

using EasingFn = double (*)(double t);

// The curve of this name ("linear", "inQuad", "outBack", ...). Unknown names,
// and the empty name, give linear; known reports whether the name was found.
EasingFn easingByName(std::string_view name, bool* known = nullptr);

}  // namespace engine
