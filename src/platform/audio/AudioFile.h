// Reading an audio file's length without playing it: WAV from its header,
// MP3 by walking its frames (an encoder's delay and padding, when its tag
// gives them, are taken off, so the length is that of the encoded audio).
#pragma once
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace engine {

// The length in ms of the WAV or MP3 file at path (told apart by content).
Result<double> audioFileDurationMs(const std::string& path);

// The same for the bytes of a file already in memory.
Result<double> wavDurationMs(std::string_view bytes);
Result<double> mp3DurationMs(std::string_view bytes);

}  // namespace engine
