/*
 * Does a recorder's work before and after the capture itself: roomFor and checkRoom turn the
 * disk's free bytes into a byte limit and refuse a start with too little, and complete ends the
 * writer's file and gives its length.
 */
#include "platform/audio/Recorder.h"

#include <filesystem>

#include "platform/FreeSpace.h"
#include "platform/Log.h"

namespace engine {

std::uint64_t Recorder::roomFor(const std::string& path) const {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::optional<std::uint64_t> known = freeBytesAt(folder.empty() ? "." : folder, freeBytes_);
    if (!known) return UINT64_MAX;  // unknown: no limit
    const std::uint64_t free = *known;
    // The 44 bytes are the WAV header. With 600000 bytes free, 75668 are left for samples; less
    // than the kept amount gives 0 instead of wrapping.
    const std::uint64_t kept = kReserveBytes + 44;
    return free > kept ? free - kept : 0;
}

Status Recorder::checkRoom(const std::string& path, std::uint64_t room) const {
    // 44100 bytes at 22050 Hz.
    const auto needed = static_cast<std::uint64_t>(kMinimumMs * sampleRate() / 1000) * 2;
    if (room >= needed) return okStatus();
    const std::string why = "not enough free space for " + path + " (" + std::to_string(room) + " bytes of room)";
    logLine("recorder", why);
    return fail(why);
}

Result<double> Recorder::complete(WavWriter& writer) {
    kept_.clear();
    if (writer.frames() == 0) {
        writer.abandon();
        logLine("recorder", "nothing was captured: no file");
        return fail("nothing was captured");
    }
    const double ms = static_cast<double>(writer.frames()) * 1000.0 / writer.sampleRate();
    Status s = writer.finish();
    if (!s) {
        kept_ = writer.keptTemp();
        logLine("recorder", s.error());
        return s.failure();
    }
    return ms;
}

}  // namespace engine
