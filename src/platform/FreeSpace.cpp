/*
 * A process-wide atomic count, set by tests, stands in for statvfs when the caller passes no
 * probe; the margin arithmetic keeps no state.
 */
#include "platform/FreeSpace.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
std::atomic<long long> g_fakeFree{-1};
}  // namespace

void fakeFreeBytes(long long bytes) { g_fakeFree = bytes; }

std::optional<std::uint64_t> fakedFreeBytes() {
    const long long fake = g_fakeFree.load();
    // Any negative count means off; 0 is a real answer, a full disk.
    if (fake < 0) return std::nullopt;
    return static_cast<std::uint64_t>(fake);
}

std::optional<std::uint64_t> freeBytesAt(const std::string& folder, const FreeBytesProbe& probe) {
    if (probe) return probe(folder);
    if (auto fake = fakedFreeBytes()) return fake;
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return std::nullopt;
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize, not f_bsize.
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::uint64_t freeMarginOf(std::uint64_t size, std::uint64_t marginBytes, double marginShare) {
    // With the default margins, 5000000 bytes leave 1048576 free, 20000000 leave 2000000.
    return std::max(marginBytes, static_cast<std::uint64_t>(static_cast<double>(size) * marginShare));
}

}  // namespace engine
