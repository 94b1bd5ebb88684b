// Writes a 16-bit PCM WAV file: samples go to a temporary file next to the
// target, and finish() completes the header and renames it into place. A
// file that reaches its limit or its disk's end stops growing and finishes
// whole with the samples that fit. The temp's name holds the writer's mark
// (Files::tempNameOf), so a later start can tell a temp that a kill left.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Result.h"

namespace engine {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();  // an unfinished file is removed
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    Status open(const std::string& path, int sampleRate, int channels = 1);
    // The most bytes of samples the file takes; set after open, which lifts it.
    void setLimit(std::uint64_t dataBytes) { limit_ = dataBytes; }
    // Appends interleaved little-endian samples; false once a write failed or
    // the file is full.
    bool append(const std::int16_t* samples, std::size_t count);
    bool appendSilence(std::uint64_t frames);
    Status finish();
    // Drops an unfinished file.
    void abandon();
    bool isOpen() const { return file_ != nullptr; }
    // True once the limit or the disk's end was reached.
    bool full() const { return full_; }
    // Completes the header of a temp a writer left unfinished (killed), over
    // the whole frames it holds; returns their count. Fails on a file with no
    // header of ours, or that cannot be written.
    static Result<std::uint64_t> complete(const std::string& path);
    std::uint64_t frames() const { return dataBytes_ / (2u * static_cast<unsigned>(channels_)); }
    int sampleRate() const { return rate_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_, temp_;
    int rate_ = 0, channels_ = 1;
    std::uint64_t dataBytes_ = 0;
    std::uint64_t limit_ = UINT64_MAX;
    bool failed_ = false, full_ = false;
};

}  // namespace engine
