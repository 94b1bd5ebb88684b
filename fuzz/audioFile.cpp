// The clip length reader: WAV headers and MPEG audio frames, as a downloaded clip brings them.
#include "FuzzSupport.h"
#include "platform/audio/AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzzsupport::text(data, size);
    (void)engine::wavDurationMs(bytes);
    (void)engine::mp3DurationMs(bytes);
    return 0;
}
