/*
 * Unpacks an archive into a staging folder inside the documents folder and then renames the files
 * into place one by one. Book markers are moved last, so a newly placed marker means that the
 * archive's other files were already placed. The installer runs this as a background job and
 * reports through a listener, after clearing the image cache. A failure part way removes the
 * staging folder but leaves files already moved.
 */
#include "kelpmorBase/contentInstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "kelpmorBase/Hub.h"
#include "platform/Files.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/zip/Extract.h"

namespace fablorin::contentInstall {
namespace {

constexpr const char* kMarkerName = "p3_en_1.mp3";

// Keeps the staging names of one process distinct; atomic because installs may run on background
// threads.
std::atomic<unsigned> g_stagingCounter{0};

// Leaves a lone "/" as it is.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The underscore closes the number, so the tag of process 12, "12_", is no prefix of "123_".
std::string processTag() { return std::to_string(::getpid()) + "_"; }

// Moves extracted files from the staging folder into the documents folder,
// making folders on the way and refusing any that is a link or a file.
class Placer {
public:
    explicit Placer(std::string documents) : docs_(std::move(documents)) {}

    // `rename` replaces an existing file in one step. It needs both paths on one file system,
    // which is why staging lies under the documents folder.
    engine::Status place(const std::string& staging, const std::string& rel) {
        engine::Status parents = makeParents(rel);
        if (!parents) return parents;
        const std::string to = docs_ + "/" + rel;
        if (::rename((staging + "/" + rel).c_str(), to.c_str()) != 0)
            return engine::fail("cannot put " + rel + " in place: " + std::strerror(errno));
        return engine::okStatus();
    }

private:
    engine::Status makeParents(const std::string& rel) {
        // Visits each parent from the top: "a/b/c.mp3" checks "a", then "a/b". A name without a
        // slash needs no folder.
        for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
            const std::string dir = rel.substr(0, slash);
            // Each folder is checked once per install.
            if (checked_.count(dir)) continue;
            const std::string full = docs_ + "/" + dir;
            struct stat st;
            // `lstat` does not follow links, so a link to a folder fails the directory test below.
            if (::lstat(full.c_str(), &st) != 0) {
                // A folder that appeared in the meantime is accepted here; the second `lstat` then
                // finds out what it really is.
                if (::mkdir(full.c_str(), 0755) != 0 && errno != EEXIST)
                    return engine::fail("cannot make folder " + dir + ": " + std::strerror(errno));
                if (::lstat(full.c_str(), &st) != 0)
                    return engine::fail("cannot make folder " + dir + ": " + std::strerror(errno));
            }
            if (!S_ISDIR(st.st_mode)) return engine::fail("cannot make folder " + dir + ": a file or link is in the way");
            checked_.insert(dir);
        }
        return engine::okStatus();
    }

    std::string docs_;
    std::set<std::string> checked_;
};

// Staging folders of processes that are gone.
void removeStaleStaging(const std::string& documents) {
    auto names = engine::Files::listAt(documents);
    if (!names) return;
    // Folders with this process's tag are kept, since another of its installs may be using them.
    const std::string prefix = kStagingPrefix, mine = prefix + processTag();
    for (const auto& n : names.value())
        if (n.rfind(prefix, 0) == 0 && n.rfind(mine, 0) != 0) (void)engine::Files::removeTreeAt(documents + "/" + n);
}

}  // namespace

std::string markerOf(const std::string& bookId) { return "effect/" + bookId + "/" + kMarkerName; }

// "effect/7/p3_en_1.mp3" is a marker with the id "7". The length test rules out an empty id, and
// an id containing a slash is refused, so deeper paths do not count.
bool isBookMarker(const std::string& path) {
    const std::string head = "effect/", tail = std::string("/") + kMarkerName;
    if (path.size() <= head.size() + tail.size() || path.rfind(head, 0) != 0) return false;
    if (path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return false;
    const std::string id = path.substr(head.size(), path.size() - head.size() - tail.size());
    return id.find('/') == std::string::npos;
}

// Returns the relative paths in the order they were placed, markers last, which can differ from
// the order of extraction.
engine::Result<std::vector<std::string>> install(const std::string& archive, const std::string& documents,
                                                 const std::atomic<bool>* cancel) {
    const std::string docs = withoutTrailingSlash(documents);
    if (!engine::Files::dirExistsAt(docs)) {
        engine::Status made = engine::Files::mkdirsAt(docs);
        if (!made) return engine::fail(made.error());
    }
    const std::string staging = docs + "/" + kStagingPrefix + processTag() + std::to_string(g_stagingCounter++);
    auto extracted = engine::extractArchive(archive, staging, {}, cancel);
    if (!extracted) {
        (void)engine::Files::removeTreeAt(staging);
        return engine::fail(extracted.error());
    }
    std::vector<std::string> entries = std::move(extracted.value());
    // Puts markers at the end and otherwise keeps the order. If placing stops early, no marker
    // from this archive has arrived ahead of an ordinary file.
    std::stable_partition(entries.begin(), entries.end(), [](const std::string& e) { return !isBookMarker(e); });

    Placer placer(docs);
    for (const auto& rel : entries) {
        // Cancelling is looked at before each file, so a move is never interrupted half way.
        engine::Status s = (cancel && cancel->load()) ? engine::Status(engine::fail("cancelled"))
                                                      : placer.place(staging, rel);
        if (!s) {
            (void)engine::Files::removeTreeAt(staging);
            return engine::fail(s.error());
        }
    }
    (void)engine::Files::removeTreeAt(staging);
    return entries;
}

Installer::Installer(Hub& hub) : hub_(hub), jobs_(hub.rt.async()) {}

engine::JobId Installer::start(const std::string& archive, InstallListener listener) {
    // The folder is looked up here and passed to the job as a string, so the job does not touch
    // the hub.
    const std::string docs = withoutTrailingSlash(hub_.rt.files().dir(engine::Folder::Documents));
    removeStaleStaging(docs);
    auto reporting = [archive, listener = std::move(listener)](const InstallEvent& e) {
        // Runs before the listener and after failures too, because some files may already have
        // been replaced.
        engine::ImageCache::instance().clear();
        if (!e.ok) engine::logLine("install", archive + ": " + e.reason);
        if (listener) listener(e);
    };
    using Context = engine::BackgroundJobs<InstallEvent>::Context;
    return jobs_.start(std::move(reporting), [archive, docs](const Context& ctx) {
        auto result = install(archive, docs, ctx.cancelFlag());
        // A cancelled job emits nothing, so its listener is not called.
        if (ctx.cancelled()) return;
        InstallEvent e;
        e.ok = result.ok();
        if (e.ok) e.entries = std::move(result.value());
        else e.reason = result.error();
        ctx.emit(std::move(e), true);
    });
}

// Made on first use and kept in the hub, so later callers share one installer and its jobs.
Installer& installer(Hub& hub) {
    if (!hub.installer) hub.installer = std::make_shared<Installer>(hub);
    return *hub.installer;
}

}  // namespace fablorin::contentInstall
