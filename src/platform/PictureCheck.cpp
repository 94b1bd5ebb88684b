/*
 * Walks a PNG's chunk structure without decoding a pixel and answers with its size or the reason
 * it is refused. checkPicture takes the header's verdict first, holds the size against the limit,
 * then steps from chunk to chunk until the end chunk. Nothing is kept between calls, and every
 * field is read only after a check that its bytes are there.
 */
#include "platform/PictureCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::uint32_t kMaxChunk = 0x7FFFFFFFu;  // the format's own bound
constexpr std::size_t kHeaderEnd = 8 + 8 + 13;   // signature, IHDR length and type, IHDR data

// Big-endian, as PNG stores its numbers. It checks no bounds: the caller makes sure that four
// bytes exist from at on.
std::uint32_t be32(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool validFormat(int depth, int colour) {
    switch (colour) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

}  // namespace

PictureLimit PictureLimit::forShownSize(float w, float h) {
    // Shown at 3000, the limit is 6000; shown at 1000, twice that is below 4096, so 4096 stands.
    // The 1e9 cap keeps large values within int for the cast.
    const auto side = [](float shown) { return std::max(kDefault, static_cast<int>(std::min(std::ceil(shown * 2), 1e9f))); };
    return {side(w), side(h)};
}

std::string describe(const PictureSize& s) { return std::to_string(s.width) + " x " + std::to_string(s.height); }

Result<PictureSize> checkPictureHeader(std::string_view b) {
    if (b.empty()) return fail("empty file");
    if (b.size() < kSignature.size() || b.substr(0, kSignature.size()) != kSignature) return fail("not a PNG picture");
    // The size test comes first because the reads after it, here and below, reach up to byte 28.
    if (b.size() < kHeaderEnd + 4 || b.substr(12, 4) != "IHDR" || be32(b, 8) != 13) return fail("no PNG header");
    const std::uint32_t w = be32(b, 16), h = be32(b, 20);
    const int depth = static_cast<unsigned char>(b[24]), colour = static_cast<unsigned char>(b[25]);
    if (w == 0 || h == 0 || w > kMaxChunk || h > kMaxChunk) return fail("a picture of no size");
    if (!validFormat(depth, colour) || b[26] != 0 || b[27] != 0 || static_cast<unsigned char>(b[28]) > 1)
        return fail("an unknown PNG pixel format");
    return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

Result<PictureSize> checkPicture(std::string_view b, PictureLimit limit) {
    auto header = checkPictureHeader(b);
    if (!header) return header;
    if (!limit.allows(header.value()))
        return fail(describe(header.value()) + " pixels, beyond " + describe({limit.width, limit.height}));
    bool data = false;
    std::size_t pos = kSignature.size();
    while (true) {
        // 12 bytes are a chunk's length, type and checksum with no data. pos never passes the end,
        // so the subtraction cannot wrap.
        if (b.size() - pos < 12) return fail("cut off after " + std::to_string(pos) + " bytes");
        const std::uint32_t length = be32(b, pos);
        const std::string type(b.substr(pos + 4, 4));
        // Compared by subtraction, so a huge length cannot overflow a sum: at pos 33 of 100 bytes,
        // at most 55 are taken.
        if (length > kMaxChunk || length > b.size() - pos - 12)
            return fail("chunk " + type + " declares " + std::to_string(length) + " bytes, beyond the end of the file");
        if (type == "IDAT") data = true;
        if (type == "IEND") break;
        pos += 12 + length;
    }
    if (!data) return fail("no image data");
    return header;
}

}  // namespace engine
