/*
 * Writes 16-bit PCM into a temp file that takes the real name only once it is whole. open writes a
 * header with no length, append adds samples up to the limit, and finish cuts the file to whole
 * frames, rewrites the header, syncs and renames. A writer dropped with samples keeps its temp,
 * and complete repairs such a file from its size. full_ and failed_ both stop append, but a full
 * writer can still finish while a failed one cannot.
 */
#include "platform/audio/WavWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Files.h"

namespace engine {
namespace {
std::atomic<unsigned> g_counter{0};

// Byte by byte, so the file is little-endian on any host: 22050 (0x5622) is stored as 22 56.
void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

std::uint32_t get16(const unsigned char* p) { return p[0] | (std::uint32_t(p[1]) << 8); }
std::uint32_t get32(const unsigned char* p) { return get16(p) | (get16(p + 2) << 16); }

// The most data bytes a header can give.
std::uint32_t headerBytes(std::uint64_t dataBytes) {
    return dataBytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<std::uint32_t>(dataBytes);
}

void header(unsigned char* h, int rate, int channels, std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36.
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, static_cast<std::uint32_t>(channels));
    put32(h + 24, static_cast<std::uint32_t>(rate));
    put32(h + 28, static_cast<std::uint32_t>(rate * channels * 2));
    put16(h + 32, static_cast<std::uint32_t>(channels * 2));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}
}  // namespace

WavWriter::~WavWriter() { abandon(); }

void WavWriter::abandon() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    // The header of a kept temp still says 0 bytes; complete sets it from the file's size.
    if (dataBytes_ > 0) kept_ = temp_;
    else std::remove(temp_.c_str());
}

Status WavWriter::open(const std::string& path, int sampleRate, int channels) {
    if (file_) return fail("already writing " + path_);
    const std::filesystem::path target(path);
    if (target.has_parent_path()) (void)Files::mkdirsAt(target.parent_path().string());
    path_ = path;
    kept_.clear();
    temp_ = Files::tempNameOf(path, ".rec", g_counter++);
    rate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    // No limit until setLimit, which therefore has to follow open.
    limit_ = UINT64_MAX;
    failed_ = full_ = false;
    // Made with the app's file mode: fopen's 0666 would let a default ACL give others write.
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file_) {
        // Saved before close can change it.
        const int err = errno;
        if (fd >= 0) ::close(fd);
        return fail("cannot write " + path + ": " + std::strerror(err));
    }
    // Unbuffered: a short write tells how much reached the disk.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    unsigned char h[44];
    header(h, rate_, channels_, 0);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
    return okStatus();
}

bool WavWriter::append(const std::int16_t* samples, std::size_t count) {
    if (!file_ || failed_ || full_) return false;
    const std::uint64_t frame = 2u * static_cast<unsigned>(channels_);
    // Rounded down to whole frames: stereo with 10 bytes left has room for 8, so 6 samples (12
    // bytes) are cut to 4, and append returns false though those 4 are written.
    const std::uint64_t room = limit_ > dataBytes_ ? (limit_ - dataBytes_) / frame * frame : 0;
    if (count * 2 > room) {
        count = static_cast<std::size_t>(room / 2);
        full_ = true;
    }
    std::vector<unsigned char> bytes(count * 2);
    for (std::size_t i = 0; i < count; ++i) put16(&bytes[i * 2], static_cast<std::uint16_t>(samples[i]));
    const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file_);
    // A part of a frame that landed is cut off at finish.
    dataBytes_ += written / frame * frame;
    // Of 7 bytes written in 4-byte frames, 4 were counted; the flag set here stops a later append
    // from following the stray 3.
    if (written != bytes.size()) {
        // A full disk ends the recording but is no error: finish can still complete what landed.
        // Another failure makes finish fail.
        if (errno == ENOSPC || errno == EDQUOT) full_ = true;
        else failed_ = true;
        std::clearerr(file_);
    }
    return !failed_ && !full_;
}

bool WavWriter::appendSilence(std::uint64_t frames) {
    std::vector<std::int16_t> zeros(4096, 0);
    std::uint64_t left = frames * static_cast<std::uint64_t>(channels_);
    while (left > 0) {
        const std::size_t n = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
        if (!append(zeros.data(), n)) return false;
        left -= n;
    }
    return true;
}

Status WavWriter::finish() {
    if (!file_) return fail("not writing");
    unsigned char h[44];
    header(h, rate_, channels_, headerBytes(dataBytes_));
    // Cuts off a partial frame at the end before the header names the length.
    bool ok = !failed_ && ::ftruncate(::fileno(file_), static_cast<off_t>(44 + dataBytes_)) == 0;
    ok = ok && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    // ok stands last from here on, so the flush, sync and close run even after a failure.
    ok = std::fflush(file_) == 0 && ok;
    // Before the rename, so the final name does not appear ahead of the data on disk.
    ok = ::fsync(::fileno(file_)) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok || std::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int code = errno;
        const std::string why = "cannot write " + path_ + ": " + std::strerror(code);
        if (dataBytes_ == 0) {
            std::remove(temp_.c_str());
            return fail(why, code);
        }
        kept_ = temp_;
        return fail(why + "; kept as " + std::filesystem::path(temp_).filename().string(), code);
    }
    return okStatus();
}

// The header's length fields are not read: the file's size decides, so a temp whose header still
// says 0 comes out whole. The file keeps its name here.
Result<std::uint64_t> WavWriter::complete(const std::string& path, bool sync) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        return fail(std::strerror(code), code);
    }
    struct stat st;
    unsigned char h[44];
    std::string bad;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) bad = "not a file";
    else if (::pread(fd, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) bad = "no whole header";
    else if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 || get16(h + 20) != 1 ||
             get16(h + 34) != 16 || std::memcmp(h + 36, "data", 4) != 0 || get16(h + 22) < 1 || get16(h + 22) > 8 ||
             get32(h + 24) == 0)
        bad = "not a recording's header";
    if (!bad.empty()) {
        ::close(fd);
        return fail(bad);
    }
    const int rate = static_cast<int>(get32(h + 24)), channels = static_cast<int>(get16(h + 22));
    const std::uint64_t frame = 2u * static_cast<unsigned>(channels);
    // The checks above hold this up: a whole header was read, so the size less 44 does not go
    // under 0, and 1 to 8 channels keep frame from being 0. A mono file of 1047 bytes has 1003
    // after the header, 1002 of them in whole frames, and is cut to 1046.
    const std::uint64_t dataBytes = (static_cast<std::uint64_t>(st.st_size) - 44) / frame * frame;
    header(h, rate, channels, headerBytes(dataBytes));
    bool ok = ::ftruncate(fd, static_cast<off_t>(44 + dataBytes)) == 0;
    ok = ok && ::pwrite(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
    ok = ok && (!sync || ::fsync(fd) == 0);
    const int code = ok ? 0 : errno;
    ::close(fd);
    if (!ok) return fail(std::strerror(code), code);
    return dataBytes / frame;
}

}  // namespace engine
