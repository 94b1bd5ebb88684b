// Free space: what a folder's file system has free for this process, and the
// room a body of bytes (an archive to unpack, a download) must leave free
// beside itself.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Free bytes at a folder, as tests fake it.
using FreeBytesProbe = std::function<std::uint64_t(const std::string& folder)>;

// The probe's count when it is set, else the test hook's, else the file system's; none when unknown.
std::optional<std::uint64_t> freeBytesAt(const std::string& folder, const FreeBytesProbe& probe = {});

// Test hook: every disk seems to have this many free bytes (freeBytesAt without a
// probe), and an atomic write of more fails as on a full disk (ENOSPC); -1 turns it off.
void fakeFreeBytes(long long bytes);
// The count the test hook fakes; none while it is off.
std::optional<std::uint64_t> fakedFreeBytes();

// By default a body leaves free the larger of 1 MB and a tenth of itself.
inline constexpr std::uint64_t kFreeMarginBytes = 1u << 20;
inline constexpr double kFreeMarginShare = 0.1;
// The larger of marginBytes and marginShare of size.
std::uint64_t freeMarginOf(std::uint64_t size, std::uint64_t marginBytes, double marginShare);

}  // namespace engine
