// The structural check of picture files.
#include "FuzzSupport.h"
#include "platform/PictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzzsupport::text(data, size);
    (void)engine::checkPictureHeader(bytes);
    auto whole = engine::checkPicture(bytes);
    // A description is built only from a picture that passed the whole check, because the result
    // holds a value only then.
    if (whole) (void)engine::describe(whole.value());
    (void)engine::checkPicture(bytes, engine::PictureLimit::forShownSize(64, 64));
    return 0;
}
