// Writes a 16-bit PCM WAV file: samples go to a temporary file next to the
// target, and finish() completes the header and renames it into place. A
// file that reaches its limit or its disk's end stops growing and finishes
// whole with the samples that fit. The temp's name holds the writer's mark
// (Files::tempNameOf), so a later start can tell a temp that a kill left.
// A temp that holds samples is never removed: when it cannot be completed or
// take its name it stays, for a later start to complete (keptTemp()).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Result.h"

namespace engine {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();  // an unfinished file is removed, unless it holds samples
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    Status open(const std::string& path, int sampleRate, int channels = 1);
    // The most bytes of samples the file takes; set after open, which lifts it.
    void setLimit(std::uint64_t dataBytes) { limit_ = dataBytes; }
    // Appends interleaved little-endian samples; false once a write failed or
    // the file is full.
    bool append(const std::int16_t* samples, std::size_t count);
    bool appendSilence(std::uint64_t frames);
    // Completes the header and renames the temp into place. On failure a temp
    // holding samples stays under its name (keptTemp()); an empty one goes.
    Status finish();
    // Drops an unfinished file; one holding samples is closed and kept.
    void abandon();
    // The temp the last finish or abandon left for holding samples; empty if none.
    const std::string& keptTemp() const { return kept_; }
    bool isOpen() const { return file_ != nullptr; }
    // True once the limit or the disk's end was reached.
    bool full() const { return full_; }
    // Completes the header of a temp a writer left unfinished (killed), over
    // the whole frames it holds; returns their count. Fails on a file with no
    // header of ours (code 0), or that cannot be opened or written (its errno).
    // Without sync the header is not flushed to the disk: for many files, whose
    // disk is then synced once (Files::syncDiskOf).
    static Result<std::uint64_t> complete(const std::string& path, bool sync = true);
    std::uint64_t frames() const { return dataBytes_ / (2u * static_cast<unsigned>(channels_)); }
    int sampleRate() const { return rate_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_, temp_, kept_;
    int rate_ = 0, channels_ = 1;
    std::uint64_t dataBytes_ = 0;
    std::uint64_t limit_ = UINT64_MAX;
    bool failed_ = false, full_ = false;
};

}  // namespace engine
