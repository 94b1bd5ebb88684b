// The rule for archive entry names: a name is written only as a plain
// relative path inside the destination.
#pragma once
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace engine {

// The relative path an entry is written to ("" for the destination itself),
// with empty and "." parts dropped; or why the name is refused: empty, an
// absolute path, a drive prefix ("C:"), a backslash, a ".." part or a
// control character.
Result<std::string> entryPath(std::string_view name);

}  // namespace engine
