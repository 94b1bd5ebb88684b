// Extracting a zip archive into a folder, on the calling thread (the body of
// Zip's worker; also usable directly).
//
// Everything is checked before anything is written: entry names (see
// entryPath and UnzipOptions::refuseEntry), their depth and length, links and
// other special files, encryption, compression methods, duplicate or clashing
// names, the entry count and the total size, each entry's size and the total
// against their compressed sizes, and the free space. Every folder the archive
// makes, named or implied by a path, counts a block in the total. Folders in
// the way that are links or files fail the archive, so nothing is written
// outside the destination. Files are written under temporary names (in
// parallel; a name taken, as a killed run may leave it, is passed over) and
// renamed into place only when every entry was read whole and its checksum
// matched; on any error or cancel, what this run wrote is removed again.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/FreeSpace.h"
#include "platform/Result.h"

namespace engine {

struct UnzipOptions {
    std::size_t maxEntries = 100000;
    std::uint64_t maxTotalBytes = 8ull << 30;  // uncompressed, folders' blocks included
    // An entry's path (relative, as entryPath gives it) may have at most
    // maxPathParts parts ("a/b/c.png": 3) and maxPathBytes bytes.
    std::size_t maxPathParts = 64;
    std::size_t maxPathBytes = 1024;
    // What a folder takes on disk: it counts in the total, the ratio and the free space.
    std::uint64_t folderBytes = 4096;
    // An entry above ratioFloorBytes may be at most maxRatio times its compressed
    // size (pictures and clips barely compress; a bomb is a thousand to one), and
    // so may all the files together, above the same floor.
    double maxRatio = 100;
    std::uint64_t ratioFloorBytes = 1u << 20;
    // The destination's file system must have the total plus this margin free
    // (the larger of the bytes and the share of the total: the margin grows
    // with the archive).
    std::uint64_t freeMarginBytes = kFreeMarginBytes;
    double freeMarginShare = kFreeMarginShare;
    // Free bytes at a folder; empty: the file system's own count.
    FreeBytesProbe freeBytes;
    int threads = 0;  // 0: by the machine and the archive
    // Why the caller does not take an entry (its relative path, a folder's
    // ending in "/"), or "" when it does; unset: every safe path is taken.
    std::function<std::string(const std::string& path)> refuseEntry;
};

struct UnzipProgress {
    std::size_t entriesDone = 0, entriesTotal = 0;
    std::uint64_t bytesDone = 0, bytesTotal = 0;
};

// The relative paths of the files written, in archive order (folders are not
// listed). progress runs on the calling thread.
Result<std::vector<std::string>> extractArchive(const std::string& archive, const std::string& destination,
                                                const UnzipOptions& options = {},
                                                const std::atomic<bool>* cancel = nullptr,
                                                const std::function<void(const UnzipProgress&)>& progress = {});

}  // namespace engine
