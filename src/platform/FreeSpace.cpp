#include "platform/FreeSpace.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace engine {

std::optional<std::uint64_t> freeBytesAt(const std::string& folder, const FreeBytesProbe& probe) {
    if (probe) return probe(folder);
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::uint64_t freeMarginOf(std::uint64_t size, std::uint64_t marginBytes, double marginShare) {
    return std::max(marginBytes, static_cast<std::uint64_t>(static_cast<double>(size) * marginShare));
}

}  // namespace engine
