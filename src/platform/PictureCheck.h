// A cheap structural check of a picture file before it reaches the decoder.
//
// Only PNG is taken: the signature, a proper header (IHDR first, sizes and
// formats the format allows), every chunk's length within what is left of
// the file, and the end chunk present. A damaged file would otherwise send
// the decoder past the end of its data, or keep it busy for ever.
#pragma once
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace engine {

struct PictureSize {
    int width = 0, height = 0;
};

// The largest picture taken: 4096 x 4096, or twice the size it is shown at
// where that is larger. Pictures drawn smaller than they are stay allowed
// (content does that); only absurd sizes are refused.
struct PictureLimit {
    static constexpr int kDefault = 4096;
    int width = kDefault, height = kDefault;
    static PictureLimit forShownSize(float w, float h);
    bool allows(const PictureSize& s) const { return s.width <= width && s.height <= height; }
};

// The header alone (the first 33 bytes are enough): signature and IHDR.
Result<PictureSize> checkPictureHeader(std::string_view bytes);
// The whole file: header, every chunk in bounds, the end chunk, the limit.
Result<PictureSize> checkPicture(std::string_view bytes, PictureLimit limit = {});

std::string describe(const PictureSize& s);

}  // namespace engine
