/*
 * Unpacks an archive into a private staging folder beside the content, checks that it holds what
 * is needed, and moves it into place by renames. Needs says what must be present and Holds which
 * paths may be written; the latter is consulted during unpacking. Book markers go in late because
 * their presence is what counts a book as installed. Installer runs this as a background job and
 * reports through a listener, after first sweeping out staging folders left by other runs.
 */
#include "kelpmorBase/content/contentInstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "platform/Files.h"
#include "platform/ImageCache.h"
#include "platform/ProcessIdentity.h"
#include "platform/Log.h"
#include "platform/zip/Extract.h"

namespace fablorin::contentInstall {
namespace {

// Gives each install of this process its own folder name; atomic because installs run in
// background jobs.
std::atomic<unsigned> g_stagingCounter{0};

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The staging folders of this process begin so: the prefix, its mark (pid and start
// time, so that a dead run with the same pid, as in a fresh container, is told from it), "_".
std::string ownStaging() { return std::string(kStagingPrefix) + engine::processIdentity::own() + "_"; }

// Looks at the entry itself without following a link, so a link to a folder is not taken for a
// folder.
bool lstatOf(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

engine::Status cannotPut(const std::string& rel, const std::string& why) {
    return engine::fail("cannot put " + rel + " in place: " + why);
}

// Moves what the staging folder holds into the documents folder: a file or
// folder missing there moves whole, a folder there already is merged into.
// A link or a file where a folder must be fails; nothing is written through it.
engine::Status merge(const std::string& staging, const std::string& docs, const std::string& rel) {
    // An empty rel is the staging root; deeper calls pass the path below it.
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
            // The merged staging folder stays behind, emptied, and is removed by the cleanup in
            // install.
            continue;
        }
        if (there && S_ISDIR(dst.st_mode)) return cannotPut(r, "a folder is in the way");
        // Rename replaces an existing file in one step. Where a link stands it replaces the link
        // and leaves its target alone.
        if (::rename(from.c_str(), to.c_str()) != 0) return cannotPut(r, std::strerror(errno));
    }
    return engine::okStatus();
}

// Makes the folders of rel inside the documents folder, refusing any that is a link or a file.
engine::Status makeParents(const std::string& docs, const std::string& rel) {
    // For "effect/a/x.mp3" this visits "effect" and then "effect/a"; the last part is the file and
    // is not made.
    for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
        const std::string dir = rel.substr(0, slash), full = docs + "/" + dir;
        struct stat st;
        // Another install may make the same folder between the look and the mkdir, so EEXIST is no
        // failure.
        if (!lstatOf(full, st) && ::mkdir(full.c_str(), engine::kFolderMode) != 0 && errno != EEXIST)
            return engine::fail("cannot make folder " + dir + ": " + std::strerror(errno));
        // The second look judges what stands there now, whoever made it.
        if (!lstatOf(full, st)) return engine::fail("cannot make folder " + dir + ": " + std::strerror(errno));
        if (!S_ISDIR(st.st_mode)) return engine::fail("cannot make folder " + dir + ": a file or link is in the way");
    }
    return engine::okStatus();
}

}  // namespace

void removeStaleStaging(const std::string& documents) {
    auto names = engine::Files::listAt(documents);
    if (!names) return;
    const std::string prefix = kStagingPrefix, mine = ownStaging();
    for (const auto& n : names.value()) {
        // Folders with this process's own mark are left alone, as another install may be using
        // them. The closing "_" of the mark keeps a longer mark that begins the same from passing
        // as its own. The ".markers" folders share the prefix and are swept too.
        if (n.rfind(prefix, 0) != 0 || n.rfind(mine, 0) == 0) continue;
        if (engine::Files::removeTreeAt(documents + "/" + n))
            engine::logLine("install", "removed " + n + ", left by an install that was cut short");
    }
}

std::string markerOf(const std::string& bookId) { return fablorin::markerOf(bookId); }

// Returns an empty string when nothing is lacking. Each listed path must be present. A listed book
// may be absent altogether, but one that has some files must also have its marker.
std::string Needs::lacking(const std::vector<std::string>& entries) const {
    const std::set<std::string> held(entries.begin(), entries.end());
    std::vector<std::string> missing;
    for (const std::string& p : paths)
        if (!held.count(p)) missing.push_back(p);
    int wholeBooks = 0;
    for (const std::string& id : bookIds) {
        if (held.count(markerOf(id))) {
            ++wholeBooks;
            continue;
        }
        const std::string clips = "effect/" + id + "/", texts = "text_data/" + id + "/";
        // An archive with "effect/a/x.mp3" but without the marker of "a" holds part of that book,
        // so the marker is reported.
        const bool partOfIt = std::any_of(held.begin(), held.end(), [&](const std::string& e) {
            return e.rfind(clips, 0) == 0 || e.rfind(texts, 0) == 0;
        });
        if (partOfIt) missing.push_back(markerOf(id));
    }
    // Books were expected, yet none came whole or in part.
    if (!bookIds.empty() && wholeBooks == 0 && missing.empty()) missing.push_back("a book marker");
    if (missing.empty()) return "";
    // Three missing names are reported as the first "and 2 more".
    return missing.front() + (missing.size() > 1 ? " and " + std::to_string(missing.size() - 1) + " more" : "");
}

// The page G of a picture "images/p<G>_<name>.png", or 0 when the path is none.
int pictureOf(const std::string& entry) {
    const std::string head = "images/p", tail = ".png";
    // The length test leaves room for at least one character between head and tail, so the checks
    // below stay inside the string.
    if (entry.size() <= head.size() + tail.size() || entry.rfind(head, 0) != 0) return 0;
    if (entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0) return 0;
    std::size_t at = head.size();
    // The loop stops adding digits once page reaches 100000, so it cannot overflow. A seventh
    // digit is then found where "_" must stand, and the path is refused.
    int page = 0;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9' && page < 100000) page = page * 10 + (entry[at++] - '0');
    const std::size_t nameAt = at + 1;
    // "images/p12_pagein.png" gives 12. No digits, a leading zero as in "p012_a.png", or another
    // character after the number give 0.
    if (at == head.size() || entry[head.size()] == '0' || entry[at] != '_') return 0;
    // The name must not be empty, as in "p12_.png", nor lead into a subfolder.
    if (nameAt >= entry.size() - tail.size() || entry.find('/', nameAt) != std::string::npos) return 0;
    return page;
}

// An empty answer means the entry may be written; other text is the reason for refusing it.
std::string Holds::refuses(const std::string& entry) const {
    const bool folder = !entry.empty() && entry.back() == '/';
    for (const std::string& f : folders) {
        if (entry.rfind(f, 0) == 0) return "";
        // With "text_data/a/" allowed, the folder entry "text_data/" passes too, but a file
        // directly inside it does not.
        if (folder && f.rfind(entry, 0) == 0) return "";  // a folder on the way to one of them
    }
    // The pictures' folder itself is accepted when the page range is not empty.
    if (entry == "images/" && firstPage <= lastPage) return "";
    if (const int page = pictureOf(entry); page != 0) {
        if (page >= firstPage && page <= lastPage) return "";
        return "a picture of page " + std::to_string(page) + ", not one of this archive's";
    }
    return "outside the content folders this archive may write";
}

Holds contentTree(const BookConstants& book) {
    Holds h{{"effect/", "imgAdd/"}, 1, book.reLoad_page};
    for (const std::string& id : book.bookGaps) h.folders.push_back("text_data/" + id + "/");
    return h;
}

// Takes a book number from 1 up, since the range starts after the previous book's last page: gaps
// of 11 and 21 give pages 12 to 21.
Holds bookShare(const BookConstants& book, int b) {
    const std::string& id = book.bookGaps[b];
    return {{"effect/" + id + "/", "text_data/" + id + "/"}, book.getGap(b - 1) + 1, book.getGap(b)};
}

engine::UnzipOptions unzipOptions(Holds holds, std::uint64_t maxBytes) {
    engine::UnzipOptions options;
    // The callback owns its copy of the rules, so it does not depend on the caller's object
    // staying alive.
    options.refuseEntry = [holds = std::move(holds)](const std::string& entry) { return holds.refuses(entry); };
    options.maxTotalBytes = maxBytes;
    options.maxPathParts = kMaxEntryParts;
    options.maxPathBytes = kMaxEntryPathBytes;
    return options;
}

Needs wholeArchiveNeeds(const Hub& hub) {
    return {wholeContentFiles(),
            std::vector<std::string>(hub.book.bookGaps.begin(), hub.book.bookGaps.end()),
            contentTree(hub.book)};
}

Needs bookArchiveNeeds(const Hub& hub, const std::string& bookId) {
    const int b = bookOfId(hub, bookId);
    // The marker is a required path here, so the list of books stays empty.
    return {{markerOf(bookId)}, {}, b != 0 ? bookShare(hub.book, b) : Holds{}, kBookArchiveMaxBytes};
}

bool isBookMarker(const std::string& path) {
    const std::string head = "effect/", tail = std::string("/") + kBookMarkerName;
    // A path no longer than head and tail together has no id between them.
    if (path.size() <= head.size() + tail.size() || path.rfind(head, 0) != 0) return false;
    if (path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return false;
    const std::string id = path.substr(head.size(), path.size() - head.size() - tail.size());
    // The id must be a single path part, so a file of that name deeper in the tree is not a
    // marker.
    return id.find('/') == std::string::npos;
}

engine::Result<std::vector<std::string>> install(const std::string& archive, const std::string& documents,
                                                 const Needs& needs, const std::atomic<bool>* cancel) {
    const std::string docs = withoutTrailingSlash(documents);
    if (!engine::Files::dirExistsAt(docs)) {
        engine::Status made = engine::Files::mkdirsAt(docs);
        if (!made) return engine::fail(made.error());
    }
    // Staging lies inside the documents folder so that the later renames stay within one tree and
    // need no copying.
    const std::string staging = docs + "/" + ownStaging() + std::to_string(g_stagingCounter++);
    const std::string held = staging + ".markers";
    auto cleanUp = [&] {
        (void)engine::Files::removeTreeAt(staging);
        (void)engine::Files::removeTreeAt(held);
    };
    // No run of this process took these names: what stands there a dead one left.
    cleanUp();
    auto extracted = engine::extractArchive(archive, staging, unzipOptions(needs.holds, needs.maxBytes), cancel);
    if (!extracted) {
        cleanUp();
        return engine::fail(extracted.error());
    }
    std::vector<std::string> entries = std::move(extracted.value());
    // This check comes before anything in the documents folder is replaced, so an unsuitable
    // archive leaves the installed content as it was.
    if (const std::string lacks = needs.lacking(entries); !lacks.empty()) {
        cleanUp();
        return engine::fail("not content: the archive lacks " + lacks);
    }
    // Last, in this order: the book markers, then the other files the archive must hold (the
    // home picture), so that an install cut short leaves its books not installed and the
    // whole content's files gone (the next start fetches them again).
    const std::set<std::string> needed(needs.paths.begin(), needs.paths.end());
    // Markers are tested first, so one that is also a needed path still ranks 1. Ordinary files
    // rank 0 and sort to the front.
    const auto rank = [&needed](const std::string& e) { return isBookMarker(e) ? 1 : needed.count(e) ? 2 : 0; };
    std::stable_sort(entries.begin(), entries.end(),
                     [&rank](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    // When no entry has a rank this is the end, and the loops over the late files do nothing.
    const auto firstLast = std::find_if(entries.begin(), entries.end(), [&rank](const std::string& e) { return rank(e) != 0; });

    // Those wait aside while everything else goes in; then they follow.
    auto stopped = [&] { return cancel && cancel->load(); };
    // The folder for the late files stands beside staging, not in it, or merge would move it into
    // the content. From here on s carries the first failure, which skips the remaining steps down
    // to the cleanup.
    engine::Status s = engine::Files::mkdirsAt(held);
    for (auto it = firstLast; s && it != entries.end(); ++it) {
        // A plain index serves as the name, so no subfolders are needed; the same index finds the
        // file again below.
        const std::string aside = held + "/" + std::to_string(it - firstLast);
        if (::rename((staging + "/" + *it).c_str(), aside.c_str()) != 0) s = cannotPut(*it, std::strerror(errno));
    }
    // What is being replaced counts as not installed until they are back.
    for (auto it = firstLast; s && it != entries.end(); ++it)
        if (::unlink((docs + "/" + *it).c_str()) != 0 && errno != ENOENT) s = cannotPut(*it, std::strerror(errno));
    // Cancelling is looked at before the merge and then before each late file, not during the
    // merge.
    if (s) s = stopped() ? engine::Status(engine::fail("cancelled")) : merge(staging, docs, "");
    for (auto it = firstLast; s && it != entries.end(); ++it) {
        // Stopping here leaves the remaining late files out, so books whose markers are among them
        // count as not installed.
        if (stopped()) s = engine::fail("cancelled");
        else s = makeParents(docs, *it);
        const std::string aside = held + "/" + std::to_string(it - firstLast);
        if (s && ::rename(aside.c_str(), (docs + "/" + *it).c_str()) != 0) s = cannotPut(*it, std::strerror(errno));
    }
    // Runs after success and failure alike. Ordinary files already merged stay in place.
    cleanUp();
    if (!s) return engine::fail(s.error());
    // The names come back in placing order, late files at the end, not in the archive's order.
    return entries;
}

Installer::Installer(Hub& hub) : hub_(hub), jobs_(hub.rt.async()) {}

engine::JobId Installer::start(const std::string& archive, InstallListener listener, Needs needs) {
    // The folder is looked up here, so the job works on copies and does not touch the hub.
    const std::string docs = withoutTrailingSlash(hub_.rt.files().dir(engine::Folder::Documents));
    removeStaleStaging(docs);
    auto reporting = [archive, listener = std::move(listener)](const InstallEvent& e) {
        // Files behind cached images may have been replaced, even by an install that failed
        // midway, so the cache is emptied before the listener can load a picture.
        engine::ImageCache::instance().clear();
        if (!e.ok) engine::logLine("install", archive + ": " + e.reason);
        if (listener) listener(e);
    };
    using Context = engine::BackgroundJobs<InstallEvent>::Context;
    return jobs_.start(std::move(reporting), [archive, docs, needs = std::move(needs)](const Context& ctx) {
        auto result = install(archive, docs, needs, ctx.cancelFlag());
        // A cancelled job ends without emitting an event of its own.
        if (ctx.cancelled()) return;
        InstallEvent e;
        e.ok = result.ok();
        if (e.ok) e.entries = std::move(result.value());
        else e.reason = result.error();
        ctx.emit(std::move(e), true);
    });
}

Installer& installer(Hub& hub) {
    if (!hub.services.installer) hub.services.installer = std::make_shared<Installer>(hub);
    return *hub.services.installer;
}

}  // namespace fablorin::contentInstall
