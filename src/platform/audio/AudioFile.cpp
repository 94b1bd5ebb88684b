/*
 * Works out how long a WAV or MP3 file plays from its structure, without decoding any samples.
 * audioFileDurationMs reads the file into memory and picks the parser by the leading bytes. The
 * WAV side steps from chunk to chunk until it meets the data, then turns its size, or a stored
 * sample count, into time using the format read before it. The MP3 side looks for a plausible
 * first frame, leaves out an encoder's tag frame and adds up the samples of the frames that
 * follow. Nothing is kept between calls, and failures come back as a Result with a short text.
 */
#include "platform/audio/AudioFile.h"

#include <cstdint>
#include <cstring>

#include "platform/Files.h"

namespace engine {
namespace {

std::uint32_t le32(const unsigned char* p) {
    // The top byte is widened before its shift, since 0x80 << 24 does not fit a 32-bit int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t be32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

bool isWav(std::string_view b) { return b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WAVE"; }

// One MPEG audio frame header.
struct Frame {
    int version = 0;  // 3 MPEG1, 2 MPEG2, 0 MPEG2.5
    int layer = 0;    // 1, 2 or 3
    int sampleRate = 0;
    int samples = 0;  // per frame
    std::size_t length = 0;
    bool mono = false;
};

// Reads four bytes at h without a length check, so callers first make sure that they are there.
bool parseFrame(const unsigned char* h, Frame& f) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
    const int version = (h[1] >> 3) & 3;
    const int layerBits = (h[1] >> 1) & 3;
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    // Refuses the reserved values, and also bitrate index 0 (free format), which gives no rate to
    // compute a frame length from.
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    static const int kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int kRates[3] = {44100, 48000, 32000};
    f.version = version;
    f.layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    const long bitrate = kBitrates[mpeg1 ? 0 : 1][f.layer - 1][bitrateIndex] * 1000L;
    // MPEG2 halves the MPEG1 rate and MPEG2.5 quarters it: 44100 becomes 22050 or 11025.
    f.sampleRate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (h[2] >> 1) & 1;
    f.mono = (h[3] >> 6) == 3;
    if (f.layer == 1) {
        f.samples = 384;
        f.length = static_cast<std::size_t>((12 * bitrate / f.sampleRate + padding) * 4);
    } else if (f.layer == 2 || mpeg1) {
        f.samples = 1152;
        // The 144 is 1152 samples over 8 bits. Layer 3 at 128 kbit/s and 44100 Hz gives 144 *
        // 128000 / 44100 = 417 bytes, or 418 with padding.
        f.length = static_cast<std::size_t>(144 * bitrate / f.sampleRate + padding);
    } else {
        f.samples = 576;
        f.length = static_cast<std::size_t>(72 * bitrate / f.sampleRate + padding);
    }
    return f.length >= 4;
}

bool sameStream(const Frame& a, const Frame& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// A frame at pos that is followed by another of the same stream (or ends the data).
bool frameAt(std::string_view b, std::size_t pos, Frame& f) {
    const auto* d = reinterpret_cast<const unsigned char*>(b.data());
    if (pos + 4 > b.size() || !parseFrame(d + pos, f)) return false;
    const std::size_t next = pos + f.length;
    // Sync bits also turn up by chance in other data, so a header alone proves little. A last
    // frame has no successor to confirm it and must end exactly with the data.
    if (next == b.size()) return true;
    Frame g;
    return next + 4 <= b.size() && parseFrame(d + next, g) && sameStream(f, g);
}

std::size_t findFrame(std::string_view b, std::size_t from, Frame& f) {
    for (std::size_t i = from; i + 4 <= b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) == 0xFF && frameAt(b, i, f)) return i;
    return std::string_view::npos;
}

// Encoder delay and padding from a Xing/Info frame's encoder tag; false when
// the frame is not such a tag frame.
bool readInfoFrame(std::string_view b, std::size_t pos, const Frame& f, int& delay, int& padding) {
    const auto* d = reinterpret_cast<const unsigned char*>(b.data()) + pos;
    const std::size_t end = f.length;
    const std::size_t vbri = 4 + 32;
    if (vbri + 4 <= end && std::memcmp(d + vbri, "VBRI", 4) == 0) return true;
    // The tag follows the side information, whose size depends on the version and on mono or not.
    const std::size_t side = f.version == 3 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
    std::size_t o = 4 + side;
    if (o + 8 > end || (std::memcmp(d + o, "Xing", 4) != 0 && std::memcmp(d + o, "Info", 4) != 0)) return false;
    const std::uint32_t flags = be32(d + o + 4);
    o += 8;
    // Each flag announces an optional field to step over. With all four set in an MPEG1 stereo
    // frame, o goes from 44 to 156.
    if (flags & 1) o += 4;
    if (flags & 2) o += 4;
    if (flags & 4) o += 100;
    if (flags & 8) o += 4;
    if (o + 24 <= end && (std::memcmp(d + o, "LAME", 4) == 0 || std::memcmp(d + o, "Lav", 3) == 0)) {
        const unsigned char* dp = d + o + 21;
        // Two 12-bit numbers share three bytes: hex 24 04 51 gives a delay of 576 and a padding of
        // 1105.
        delay = (dp[0] << 4) | (dp[1] >> 4);
        padding = ((dp[1] & 0x0F) << 8) | dp[2];
    }
    return true;
}

}  // namespace

Result<double> wavDurationMs(std::string_view b) {
    if (!isWav(b)) return fail("not a WAV file");
    const auto* d = reinterpret_cast<const unsigned char*>(b.data());
    std::size_t pos = 12;
    std::uint16_t format = 0, blockAlign = 0;
    std::uint32_t rate = 0, byteRate = 0, factSamples = 0;
    bool haveFmt = false, haveFact = false;
    while (pos + 8 <= b.size()) {
        const std::string_view id = b.substr(pos, 4);
        std::uint64_t size = le32(d + pos + 4);
        const std::size_t body = pos + 8;
        const std::uint64_t avail = b.size() - body;
        if (id == "fmt ") {
            if (size < 16 || avail < 16) return fail("broken WAV header");
            format = le16(d + body);
            rate = le32(d + body + 4);
            byteRate = le32(d + body + 8);
            blockAlign = le16(d + body + 12);
            haveFmt = true;
        } else if (id == "fact" && size >= 4 && avail >= 4) {
            factSamples = le32(d + body);
            haveFact = true;
        } else if (id == "data") {
            if (!haveFmt || rate == 0) return fail("WAV data before its format");
            const std::uint64_t bytes = size > avail ? avail : size;  // truncated or streamed
            const bool pcm = format == 1 || format == 3 || format == 0xFFFE;
            // In compressed data the byte count does not give the samples, so a count from an
            // earlier fact chunk is preferred; the average byte rate is the fallback.
            if (!pcm && haveFact) return factSamples * 1000.0 / rate;
            // The integer division drops an incomplete last sample frame: 176403 bytes at 4 per
            // frame and 44100 Hz make 44100 frames, 1000 ms.
            if (pcm && blockAlign > 0) return static_cast<double>(bytes / blockAlign) * 1000.0 / rate;
            if (byteRate > 0) return static_cast<double>(bytes) * 1000.0 / byteRate;
            return fail("broken WAV header");
        }
        // Chunks start at even offsets, and the pad byte is not in the size: a size of 5 moves on
        // by 6.
        pos = body + size + (size & 1);
    }
    return fail("WAV file without data");
}

Result<double> mp3DurationMs(std::string_view b) {
    std::size_t pos = 0;
    if (b.size() >= 10 && b.substr(0, 3) == "ID3") {
        const auto* d = reinterpret_cast<const unsigned char*>(b.data());
        // Each size byte carries seven bits: 00 00 02 01 is 2 * 128 + 1 = 257. The 10-byte header
        // and the optional footer are not included, so the search starts at 267, or at 277 with a
        // footer.
        const std::size_t tag = ((d[6] & 0x7F) << 21) | ((d[7] & 0x7F) << 14) | ((d[8] & 0x7F) << 7) | (d[9] & 0x7F);
        pos = 10 + tag + ((d[5] & 0x10) ? 10 : 0);
    }
    Frame first;
    pos = findFrame(b, pos, first);
    if (pos == std::string_view::npos) return fail("no MPEG audio frames");
    int delay = 0, padding = 0;
    std::uint64_t samples = 0;
    // The tag frame carries no music; counting it would make the clip one frame too long.
    if (readInfoFrame(b, pos, first, delay, padding)) pos += first.length;
    const auto* d = reinterpret_cast<const unsigned char*>(b.data());
    Frame f;
    while (pos + 4 <= b.size()) {
        if (!parseFrame(d + pos, f) || !sameStream(f, first)) {
            // Junk between frames: go on at the next frame, or stop at a trailing tag.
            const std::size_t next = findFrame(b, pos + 1, f);
            // findFrame compares a frame only with its successor, so the match with the first
            // frame is tested again here. Another kind of stream ends the count.
            if (next == std::string_view::npos || !sameStream(f, first)) break;
            pos = next;
            continue;
        }
        if (pos + f.length > b.size()) break;  // a cut-off last frame does not play
        samples += static_cast<std::uint64_t>(f.samples);
        pos += f.length;
    }
    if (samples == 0) return fail("no MPEG audio frames");
    const std::uint64_t trim = static_cast<std::uint64_t>(delay) + static_cast<std::uint64_t>(padding);
    // The samples are unsigned, so a trim as large as the total is ignored instead of wrapping.
    // Ten frames of 1152 less 576 and 1105 leave 9839 samples, about 223 ms at 44100 Hz.
    if (trim < samples) samples -= trim;
    return static_cast<double>(samples) * 1000.0 / first.sampleRate;
}

Result<double> audioFileDurationMs(const std::string& path) {
    auto bytes = Files::readAt(path);
    if (!bytes) return fail(bytes.error());
    const std::string& b = bytes.value();
    // A file with a WAV signature is settled here; if its header is broken, it is not tried as
    // MP3.
    if (isWav(b)) return wavDurationMs(b);
    auto mp3 = mp3DurationMs(b);
    if (!mp3) return fail("not a WAV or MP3 file");
    return mp3;
}

}  // namespace engine
