// `contentInstall`: puts a content archive into the documents folder.
//
// The archive is extracted (by the engine's extractor, which refuses unsafe
// entries and entries outside what the archive's kind may hold, and fails
// whole) into a staging folder inside the documents folder;
// then every file is moved into place, the book markers
// "effect/<book id>/p3_en_1.mp3" last (and after them the home picture of the
// whole content), so a book counts as installed only once the rest of its
// files are there. No folder in the documents folder that is a
// link or a file is written through. On any failure the staging folder goes
// and no marker of the archive is put in place.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelpmorBase/shell/bookModel.h"
#include "platform/Result.h"
#include "platform/net/BackgroundJobs.h"
#include "platform/zip/Extract.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::contentInstall {

// The book marker of a book: its presence means the book is installed.
std::string markerOf(const std::string& bookId);
// Whether the relative path is a book marker ("effect/<id>/p3_en_1.mp3").
bool isBookMarker(const std::string& path);
// Staging folders are named with this prefix inside the documents folder.
inline constexpr const char* kStagingPrefix = ".install_";

// What an archive may hold: files below its folders and the page pictures
// "images/p<G>_<name>.png" of its pages G; nothing else (no settings,
// recordings, lock or other file of the documents folder's top).
struct Holds {
    std::vector<std::string> folders;  // each ending in "/"
    int firstPage = 0, lastPage = -1;
    // Why the archive may not hold entry (a relative path, a folder's ending
    // in "/"), or "" when it may.
    std::string refuses(const std::string& entry) const;
};
// The content tree: every page's pictures, "effect/", "imgAdd/" and every book's "text_data/<id>/".
Holds contentTree(const BookConstants& book);
// Book b's share: its pages' pictures, "effect/<id>/" and "text_data/<id>/".
Holds bookShare(const BookConstants& book, int b);

// The most an archive may unpack to: a book's (the largest sample book is under 10 MB)
// and the whole content's (40 books, and the home page). Its download may be as long.
inline constexpr std::uint64_t kBookArchiveMaxBytes = 200ull << 20;
inline constexpr std::uint64_t kWholeArchiveMaxBytes = 4ull << 30;
// The deepest and longest path of an entry: the content's go 3 parts and 41 bytes deep
// ("text_data/qm_r_0_1_b37/insertText_10.json").
inline constexpr std::size_t kMaxEntryParts = 12;
inline constexpr std::size_t kMaxEntryPathBytes = 255;
// The extractor's options for an archive that may hold what holds allows and
// unpack to maxBytes: the content's path bounds among them.
engine::UnzipOptions unzipOptions(Holds holds, std::uint64_t maxBytes = kWholeArchiveMaxBytes);

// What an archive must hold to count as content, and what it may hold.
struct Needs {
    std::vector<std::string> paths;    // every one of these
    std::vector<std::string> bookIds;  // of these books: at least one whole, and each it has files of whole
    Holds holds = contentTree(BookConstants{});
    std::uint64_t maxBytes = kWholeArchiveMaxBytes;  // unpacked
    // The first thing the entries lack, or "" when they are content.
    std::string lacking(const std::vector<std::string>& entries) const;
};
// The whole-content archive (also the update archive and the one inside the
// app): the home picture, and the marker of every book it has files of (a
// sample library may hold only some books; the full one holds all).
Needs wholeArchiveNeeds(const Hub& hub);
// A book's archive: its marker, and nothing but its share.
Needs bookArchiveNeeds(const Hub& hub, const std::string& bookId);

// Removes the staging folders that installs of processes now gone left in
// the documents folder (start-up, and before every install): every one but
// this process's, whose names hold its pid and start time (one app at a time
// uses a documents folder; a dead run with the same pid started at another time).
void removeStaleStaging(const std::string& documents);

// Installs the archive on the calling thread; returns the files put in place
// (relative to documents) in their order: the book markers, then the other
// paths of needs (the home picture), last. An archive with an entry outside
// what needs.holds allows fails before anything is written; one that lacks
// what needs names is not content; both install nothing. The markers of the books the
// archive holds, and the paths of needs, are removed before anything is replaced, so
// a re-install cut short leaves those books counted as not installed (and the
// whole content as gone, to be fetched again).
engine::Result<std::vector<std::string>> install(const std::string& archive, const std::string& documents,
                                                 const Needs& needs = {}, const std::atomic<bool>* cancel = nullptr);

struct InstallEvent {
    bool ok = false;
    std::vector<std::string> entries;  // ok: the files put in place
    std::string reason;                // not ok
};
using InstallListener = std::function<void(const InstallEvent&)>;

// Installs on a worker thread; the listener runs once on the event loop,
// after the image cache has been cleared (pictures may have changed). An
// error also prints "install : ARCHIVE: reason". Staging folders that an
// earlier process left behind are removed at start.
class Installer {
public:
    explicit Installer(Hub& hub);
    engine::JobId start(const std::string& archive, InstallListener listener, Needs needs = {});
    void cancel(engine::JobId id) { jobs_.cancel(id); }
    bool isActive(engine::JobId id) const { return jobs_.isActive(id); }

private:
    Hub& hub_;
    engine::BackgroundJobs<InstallEvent> jobs_;
};

// The hub's installer, made on first use.
Installer& installer(Hub& hub);

}  // namespace fablorin::contentInstall
