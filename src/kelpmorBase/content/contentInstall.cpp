#include "kelpmorBase/content/contentInstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "platform/Files.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/zip/Extract.h"

namespace fablorin::contentInstall {
namespace {

std::atomic<unsigned> g_stagingCounter{0};

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string processTag() { return std::to_string(::getpid()) + "_"; }

bool lstatOf(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

engine::Status cannotPut(const std::string& rel, const std::string& why) {
    return engine::fail("cannot put " + rel + " in place: " + why);
}

// Moves what the staging folder holds into the documents folder: a file or
// folder missing there moves whole, a folder there already is merged into.
// A link or a file where a folder must be fails; nothing is written through it.
engine::Status merge(const std::string& staging, const std::string& docs, const std::string& rel) {
    auto names = engine::Files::listAt(rel.empty() ? staging : staging + "/" + rel);
    if (!names) return cannotPut(rel, names.error());
    for (const auto& name : names.value()) {
        const std::string r = rel.empty() ? name : rel + "/" + name;
        const std::string from = staging + "/" + r, to = docs + "/" + r;
        struct stat src, dst;
        if (!lstatOf(from, src)) return cannotPut(r, std::strerror(errno));
        const bool there = lstatOf(to, dst);
        if (there && S_ISDIR(src.st_mode)) {
            if (!S_ISDIR(dst.st_mode)) return cannotPut(r, "a file or link is in the way");
            engine::Status s = merge(staging, docs, r);
            if (!s) return s;
            continue;
        }
        if (there && S_ISDIR(dst.st_mode)) return cannotPut(r, "a folder is in the way");
        if (::rename(from.c_str(), to.c_str()) != 0) return cannotPut(r, std::strerror(errno));
    }
    return engine::okStatus();
}

// Makes the folders of rel inside the documents folder, refusing any that is a link or a file.
engine::Status makeParents(const std::string& docs, const std::string& rel) {
    for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
        const std::string dir = rel.substr(0, slash), full = docs + "/" + dir;
        struct stat st;
        if (!lstatOf(full, st) && ::mkdir(full.c_str(), 0755) != 0 && errno != EEXIST)
            return engine::fail("cannot make folder " + dir + ": " + std::strerror(errno));
        if (!lstatOf(full, st)) return engine::fail("cannot make folder " + dir + ": " + std::strerror(errno));
        if (!S_ISDIR(st.st_mode)) return engine::fail("cannot make folder " + dir + ": a file or link is in the way");
    }
    return engine::okStatus();
}

// Staging folders of processes that are gone.
void removeStaleStaging(const std::string& documents) {
    auto names = engine::Files::listAt(documents);
    if (!names) return;
    const std::string prefix = kStagingPrefix, mine = prefix + processTag();
    for (const auto& n : names.value())
        if (n.rfind(prefix, 0) == 0 && n.rfind(mine, 0) != 0) (void)engine::Files::removeTreeAt(documents + "/" + n);
}

}  // namespace

std::string markerOf(const std::string& bookId) { return fablorin::markerOf(bookId); }

std::vector<std::string> wholeArchiveNeeds(const Hub& hub) { return completeInstallNeeds(hub); }

std::vector<std::string> bookArchiveNeeds(const std::string& bookId) { return {markerOf(bookId)}; }

bool isBookMarker(const std::string& path) {
    const std::string head = "effect/", tail = std::string("/") + kBookMarkerName;
    if (path.size() <= head.size() + tail.size() || path.rfind(head, 0) != 0) return false;
    if (path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return false;
    const std::string id = path.substr(head.size(), path.size() - head.size() - tail.size());
    return id.find('/') == std::string::npos;
}

engine::Result<std::vector<std::string>> install(const std::string& archive, const std::string& documents,
                                                 const std::vector<std::string>& required,
                                                 const std::atomic<bool>* cancel) {
    const std::string docs = withoutTrailingSlash(documents);
    if (!engine::Files::dirExistsAt(docs)) {
        engine::Status made = engine::Files::mkdirsAt(docs);
        if (!made) return engine::fail(made.error());
    }
    const std::string staging = docs + "/" + kStagingPrefix + processTag() + std::to_string(g_stagingCounter++);
    const std::string held = staging + ".markers";
    auto cleanUp = [&] {
        (void)engine::Files::removeTreeAt(staging);
        (void)engine::Files::removeTreeAt(held);
    };
    auto extracted = engine::extractArchive(archive, staging, {}, cancel);
    if (!extracted) {
        cleanUp();
        return engine::fail(extracted.error());
    }
    std::vector<std::string> entries = std::move(extracted.value());
    std::vector<std::string> lacking;
    for (const std::string& need : required)
        if (std::find(entries.begin(), entries.end(), need) == entries.end()) lacking.push_back(need);
    if (!lacking.empty()) {
        cleanUp();
        std::string list = lacking.front();
        if (lacking.size() > 1) list += " and " + std::to_string(lacking.size() - 1) + " more";
        return engine::fail("not content: the archive lacks " + list);
    }
    const auto firstMarker =
        std::stable_partition(entries.begin(), entries.end(), [](const std::string& e) { return !isBookMarker(e); });

    // The markers wait aside while everything else goes in; then they follow.
    auto stopped = [&] { return cancel && cancel->load(); };
    engine::Status s = engine::Files::mkdirsAt(held);
    for (auto it = firstMarker; s && it != entries.end(); ++it) {
        const std::string aside = held + "/" + std::to_string(it - firstMarker);
        if (::rename((staging + "/" + *it).c_str(), aside.c_str()) != 0) s = cannotPut(*it, std::strerror(errno));
    }
    // The books being replaced count as not installed until their markers are back.
    for (auto it = firstMarker; s && it != entries.end(); ++it)
        if (::unlink((docs + "/" + *it).c_str()) != 0 && errno != ENOENT) s = cannotPut(*it, std::strerror(errno));
    if (s) s = stopped() ? engine::Status(engine::fail("cancelled")) : merge(staging, docs, "");
    for (auto it = firstMarker; s && it != entries.end(); ++it) {
        if (stopped()) s = engine::fail("cancelled");
        else s = makeParents(docs, *it);
        const std::string aside = held + "/" + std::to_string(it - firstMarker);
        if (s && ::rename(aside.c_str(), (docs + "/" + *it).c_str()) != 0) s = cannotPut(*it, std::strerror(errno));
    }
    cleanUp();
    if (!s) return engine::fail(s.error());
    return entries;
}

Installer::Installer(Hub& hub) : hub_(hub), jobs_(hub.rt.async()) {}

engine::JobId Installer::start(const std::string& archive, InstallListener listener, std::vector<std::string> required) {
    const std::string docs = withoutTrailingSlash(hub_.rt.files().dir(engine::Folder::Documents));
    removeStaleStaging(docs);
    auto reporting = [archive, listener = std::move(listener)](const InstallEvent& e) {
        engine::ImageCache::instance().clear();
        if (!e.ok) engine::logLine("install", archive + ": " + e.reason);
        if (listener) listener(e);
    };
    using Context = engine::BackgroundJobs<InstallEvent>::Context;
    return jobs_.start(std::move(reporting), [archive, docs, required = std::move(required)](const Context& ctx) {
        auto result = install(archive, docs, required, ctx.cancelFlag());
        if (ctx.cancelled()) return;
        InstallEvent e;
        e.ok = result.ok();
        if (e.ok) e.entries = std::move(result.value());
        else e.reason = result.error();
        ctx.emit(std::move(e), true);
    });
}

Installer& installer(Hub& hub) {
    if (!hub.installer) hub.installer = std::make_shared<Installer>(hub);
    return *hub.installer;
}

}  // namespace fablorin::contentInstall
