// A room: a line-style set for the lines of one text frame, as ordered pairs
// of a modifier name and its per-line values (a later pair of a name wins).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace fablorin {

using TextRoom = std::vector<std::pair<std::string, nlohmann::json>>;

}  // namespace fablorin
