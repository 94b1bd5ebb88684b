/*
 * Reads the archive into a Plan, makes its folders, lets worker threads unpack each file to a
 * temporary name, and then renames the temporaries into place on the calling thread. The workers
 * share one Run: an atomic counter deals out the files, and a failure or the caller's cancel flag
 * makes them quit at their next look. Until the renames begin, a failure goes through rollBack;
 * after that undo takes over, since files already in place need their old versions back. Workers
 * must be joined before the first rename.
 */
#include "platform/zip/Extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>

#include "platform/Files.h"
#include "platform/ProcessIdentity.h"
#include "platform/zip/EntryPath.h"

namespace engine {
namespace {

std::atomic<unsigned> g_tempCounter{0};
constexpr std::size_t kBufferSize = 1 << 20;

// One file to unpack. A single worker handles each entry, so index, path and temp need no lock.
// The atomic member makes the type immovable, which is why Plan holds it by pointer.
struct FileEntry {
    zip_uint64_t index;
    std::string path;  // relative
    std::uint64_t size;
    std::string temp;  // absolute
    std::atomic<bool> tempMade{false};
};

struct ArchiveCloser {
    // zip_discard closes the handle without writing anything back to the archive.
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::string zipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The text belongs to the zip_error_t, so it is copied before zip_error_fini releases it.
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

Result<Archive> openArchive(const std::string& path, int flags) {
    // When zip_open fails there is no handle to ask for the reason, only this code.
    int err = 0;
    zip_t* z = zip_open(path.c_str(), flags, &err);
    if (!z) return fail("cannot open " + path + ": " + zipErrorText(err));
    return Archive(z);
}

std::string parentOf(const std::string& rel) {
    const auto slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string baseOf(const std::string& rel) {
    const auto slash = rel.rfind('/');
    return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// A temporary name beside the file rel of dest that no run of this process took
// before (a killed run of another, with the same pid, may have: see extractOne).
std::string freshTemp(const std::string& dest, const std::string& rel) {
    // The name stays in the target's own folder, so the later rename is within one directory:
    // "a/b.png" gets "dest/a/.b.png.", then the process's id, "_", the counter and ".unz".
    const std::string dir = parentOf(rel);
    return dest + "/" + (dir.empty() ? "" : dir + "/") + "." + baseOf(rel) + "." + processIdentity::own() + "_" +
           std::to_string(g_tempCounter++) + ".unz";
}

// What the archive holds, checked whole before anything is written.
struct Plan {
    std::vector<std::unique_ptr<FileEntry>> files;
    // The set's order puts a path before any longer path that starts with it ("a" before "a/b").
    // makeDirs relies on this, because mkdir makes only the last part of a path.
    std::set<std::string> dirs;  // every folder to exist, parents first
    std::uint64_t totalBytes = 0;
    std::uint64_t packedBytes = 0;  // the files' compressed sizes
    std::uint64_t folderBytes = 0;  // the blocks of the folders
    std::uint64_t diskBytes() const { return totalBytes + folderBytes; }
};

// A name as a line shows it: a long one cut short.
std::string shownName(const std::string& name) {
    constexpr std::size_t kShown = 120;
    if (name.size() <= kShown) return name;
    return name.substr(0, kShown) + "... (" + std::to_string(name.size()) + " bytes)";
}

// Why a path is too deep or too long for the options, or "".
std::string beyondPathBounds(const std::string& rel, const UnzipOptions& o) {
    if (rel.size() > o.maxPathBytes)
        return "a path of " + std::to_string(rel.size()) + " bytes (at most " + std::to_string(o.maxPathBytes) + ")";
    const std::size_t parts = static_cast<std::size_t>(std::count(rel.begin(), rel.end(), '/')) + 1;
    if (parts > o.maxPathParts)
        return "a path " + std::to_string(parts) + " parts deep (at most " + std::to_string(o.maxPathParts) + ")";
    return "";
}

std::string tooLargeText(const UnzipOptions& o) {
    return "archive too large (more than " + std::to_string(o.maxTotalBytes) + " bytes)";
}

std::string ratioText(std::uint64_t size, std::uint64_t packed, double maxRatio) {
    return "unpacks to " + std::to_string(size) + " bytes from " + std::to_string(packed) + " (more than " +
           std::to_string(static_cast<long long>(maxRatio)) + " to 1)";
}

bool beyondRatio(std::uint64_t size, std::uint64_t packed, const UnzipOptions& o) {
    // A compressed size of 0 counts as 1, which avoids a division by zero. With the default
    // options 2 MiB packed into 10 KiB is 204.8 to 1 and refused, while exactly 1 MiB passes at
    // any ratio, because size must exceed the floor.
    const double ratio = static_cast<double>(size) / static_cast<double>(std::max<std::uint64_t>(packed, 1));
    return size > o.ratioFloorBytes && ratio > o.maxRatio;
}

// Walks the entries once, refusing the archive at the first bad one, then checks what can be
// judged only with the full list: implied folders, the total with their blocks, the overall ratio,
// and files that clash with folders. It touches nothing on disk beyond reading the archive.
Result<Plan> plan(zip_t* za, const UnzipOptions& o) {
    Plan p;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    if (n < 0) return fail("cannot read the archive's entries");
    if (static_cast<std::uint64_t>(n) > o.maxEntries)
        return fail("too many entries (" + std::to_string(n) + ", at most " + std::to_string(o.maxEntries) + ")");
    std::unordered_set<std::string> fileNames;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(std::string("cannot read entry ") + std::to_string(i) + ": " + zip_strerror(za));
        const std::string name = st.name;
        auto refuse = [&](const std::string& why) { return fail("refused entry \"" + shownName(name) + "\": " + why); };
        auto path = entryPath(name);
        if (!path) return refuse(path.error());
        if (const std::string why = beyondPathBounds(path.value(), o); !why.empty()) return refuse(why);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // Taken from the raw name, since entryPath drops the trailing slash. The name is not empty
        // here, because entryPath has refused that, so back() is valid.
        bool dir = name.back() == '/';
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
            // For entries made on Unix the upper 16 bits of the attributes are the file mode. A
            // type of 0 means the mode names no type; the entry then counts as a file unless its
            // name ends in a slash.
            const unsigned type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK) return refuse("link");
            if (type != 0 && type != S_IFREG && type != S_IFDIR) return refuse("special file");
            if (type == S_IFDIR) dir = true;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) return refuse("encrypted");
        const std::string& rel = path.value();
        if (o.refuseEntry && !rel.empty())
            if (const std::string why = o.refuseEntry(dir ? rel + "/" : rel); !why.empty()) return refuse(why);
        if (dir) {
            // A folder named twice is no error: the set keeps one. The destination itself ("") is
            // skipped, as it is made elsewhere.
            if (!rel.empty()) p.dirs.insert(rel);
            continue;
        }
        if (rel.empty()) return refuse("no file name");
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            return refuse("unsupported compression");
        // An entry without a recorded size counts as 0 bytes, and extractOne then fails it as soon
        // as a byte comes out. Without a compressed size the ratio is taken as 1 to 1.
        const std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        const std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : size;
        if (beyondRatio(size, packed, o)) return refuse(ratioText(size, packed, o.maxRatio));
        // Comparing with the limit less size keeps the sum from overflowing. With a limit of 10, 7
        // bytes so far and an entry of 4, 7 > 10 - 4 refuses it. The first test keeps the
        // subtraction from wrapping below zero.
        if (size > o.maxTotalBytes || p.totalBytes > o.maxTotalBytes - size) return fail(tooLargeText(o));
        p.totalBytes += size;
        p.packedBytes += packed;
        // Compares cleaned paths, so "a/b" and "a//b" are duplicates too. Two workers would
        // otherwise unpack to the same final name.
        if (!fileNames.insert(rel).second) return refuse("duplicate name");
        auto f = std::make_unique<FileEntry>();
        f->index = i;
        f->path = rel;
        f->size = size;
        p.files.push_back(std::move(f));
    }
    // Every parent folder, and no file where a folder must be.
    std::set<std::string> parents;
    auto addParents = [&](std::string rel) {
        // For "a/b/c.png" this adds "a/b" and then "a", whose parent is "", which ends the loop.
        for (rel = parentOf(rel); !rel.empty(); rel = parentOf(rel)) parents.insert(rel);
    };
    for (const auto& d : p.dirs) addParents(d);
    for (const auto& f : p.files) addParents(f->path);
    p.dirs.insert(parents.begin(), parents.end());
    // A folder takes a block however little its entry packs to: many of them fill a disk too.
    const std::uint64_t folders = p.dirs.size();
    // Dividing what is left of the limit avoids overflow in folders * folderBytes. The subtraction
    // cannot wrap, since the loop above kept totalBytes within the limit.
    if (o.folderBytes > 0 && folders > (o.maxTotalBytes - p.totalBytes) / o.folderBytes)
        return fail(tooLargeText(o) + " with a block of " + std::to_string(o.folderBytes) + " bytes for each of its " +
                    std::to_string(folders) + " folders");
    p.folderBytes = folders * o.folderBytes;
    // Many small entries, each below the floor, may still be a bomb together.
    if (beyondRatio(p.diskBytes(), p.packedBytes, o))
        return fail("archive " + ratioText(p.diskBytes(), p.packedBytes, o.maxRatio));
    // Needs the implied folders in p.dirs: only then is a file "a" found to clash with an entry
    // "a/b".
    for (const auto& f : p.files)
        if (p.dirs.count(f->path)) return fail("refused entry \"" + shownName(f->path) + "\": a folder of the same name");
    return p;
}

Status checkFreeSpace(const std::string& dest, std::uint64_t total, const UnzipOptions& o) {
    const std::optional<std::uint64_t> known = freeBytesAt(dest, o.freeBytes);
    if (!known) return okStatus();  // unknown: the writes will tell
    const std::uint64_t free = *known;
    const std::uint64_t needed = total + freeMarginOf(total, o.freeMarginBytes, o.freeMarginShare);
    if (needed > free)
        return fail("not enough free space: " + std::to_string(total) + " bytes to unpack, " + std::to_string(free) +
                    " free (" + std::to_string(needed) + " needed with the margin)");
    return okStatus();
}

// Undoes a run: temporary files, then the folders it made (deepest first).
void rollBack(const Plan& p, const std::vector<std::string>& madeDirs) {
    for (const auto& f : p.files)
        if (f->tempMade) ::unlink(f->temp.c_str());
    // madeDirs lists parents first, so walking it backwards empties a folder before its own rmdir.
    // rmdir removes only empty folders, so one that holds anything else stays.
    for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it) ::rmdir(it->c_str());
}

Status makeDirs(const std::string& dest, const Plan& p, std::vector<std::string>& made) {
    for (const auto& d : p.dirs) {
        const std::string full = dest + "/" + d;
        struct stat st;
        // lstat does not follow a link, so a link to a folder is refused here instead of being
        // unpacked through.
        if (::lstat(full.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            return fail("cannot make folder " + d + ": a file or link is in the way");
        }
        if (::mkdir(full.c_str(), kFolderMode) == 0) {
            // Only folders this run made are recorded; those already there must survive a
            // rollback.
            made.push_back(full);
            continue;
        }
        // Someone else may have made the folder between the lstat and the mkdir. It is used, but
        // not recorded as this run's.
        if (errno == EEXIST && ::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return fail("cannot make folder " + d + ": " + std::strerror(errno));
    }
    return okStatus();
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped: of 10 bytes
// with 6 taken, the next call gets the last 4. An interrupted call is repeated.
Status writeAll(int fd, const char* data, std::size_t len) {
    while (len > 0) {
        const ssize_t w = ::write(fd, data, len);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return fail(std::strerror(errno));
        data += w;
        len -= static_cast<std::size_t>(w);
    }
    return okStatus();
}

// Shared state of the workers of one run.
struct Run {
    Plan& plan;
    const std::string& dest;
    const std::atomic<bool>* cancel;
    // next is the index of the next file to take. It runs past the end of the list, as a worker
    // learns there is no more work by drawing an index too high.
    std::atomic<std::size_t> next{0}, entriesDone{0};
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<bool> failed{false};
    // Guards error and workersLeft; cv is signalled when a worker ends.
    std::mutex m;
    std::condition_variable cv;
    std::string error;
    int workersLeft = 0;

    bool stopped() const { return failed || (cancel && cancel->load(std::memory_order_relaxed)); }
    void setError(std::string e) {
        std::lock_guard<std::mutex> lock(m);
        // The first error is the one reported. failed is set after it, and stops the other
        // workers.
        if (error.empty()) error = std::move(e);
        failed = true;
    }
};

Status extractOne(zip_t* z, FileEntry& f, Run& run, std::vector<char>& buf) {
    // A name taken is another's, or a dead run's: it stays as it is and another name is taken.
    int fd = -1;
    for (int tries = 0; fd < 0; ++tries) {
        fd = ::open(f.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        if (fd >= 0) break;
        if (errno != EEXIST || tries == 100) return fail(std::strerror(errno));
        f.temp = freshTemp(run.dest, f.path);
    }
    // Set only after O_EXCL has made the file, so rollBack does not unlink somebody else's file of
    // that name.
    f.tempMade = true;
    zip_file_t* zf = zip_fopen_index(z, f.index, 0);
    if (!zf) {
        ::close(fd);
        return fail(zip_strerror(z));
    }
    std::uint64_t got = 0;
    Status s = okStatus();
    for (;;) {
        // Looked at before each read, so a stop waits for at most one buffer of data.
        if (run.stopped()) {
            s = fail("stopped");
            break;
        }
        const zip_int64_t n = zip_fread(zf, buf.data(), buf.size());
        if (n < 0) {
            s = fail(zip_file_strerror(zf));
            break;
        }
        if (n == 0) break;
        // Tested before writing: the limits and free space were checked against the stated sizes,
        // so an entry must not put more than that on disk.
        if (got + static_cast<std::uint64_t>(n) > f.size) {
            s = fail("entry is larger than it says");
            break;
        }
        s = writeAll(fd, buf.data(), static_cast<std::size_t>(n));
        if (!s) break;
        got += static_cast<std::uint64_t>(n);
        run.bytesDone += static_cast<std::uint64_t>(n);
    }
    const int closeFile = zip_fclose(zf);
    if (s && closeFile != 0) s = fail(zipErrorText(closeFile));
    if (s && got != f.size) s = fail("entry is cut short");
    // close comes first in the condition, so the descriptor is released even when s already holds
    // an error; that earlier error is then kept.
    if (::close(fd) != 0 && s) s = fail(std::strerror(errno));
    return s;
}

void work(zip_t* z, Run& run) {
    std::vector<char> buf(kBufferSize);
    while (!run.stopped()) {
        const std::size_t i = run.next++;
        if (i >= run.plan.files.size()) break;
        FileEntry& f = *run.plan.files[i];
        Status s = extractOne(z, f, run, buf);
        if (!s) {
            // When another worker failed or the caller cancelled, extractOne returns "stopped".
            // That is no error of this file and is not recorded.
            if (!run.stopped()) run.setError("cannot extract " + f.path + ": " + s.error());
            break;
        }
        ++run.entriesDone;
    }
    std::lock_guard<std::mutex> lock(run.m);
    // Changed under the mutex the calling thread holds while it tests the count, so the end of the
    // last worker is not missed.
    --run.workersLeft;
    run.cv.notify_all();
}

// With threads unset, 10 MiB in two files gives 10 / 4 + 1 = 3 threads by size, cut to 2 by the
// number of files. An archive of folders alone has no files and still gets one thread.
int threadCount(const UnzipOptions& o, const Plan& p) {
    if (o.threads > 0) return o.threads;
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t bySize = p.totalBytes / (4u << 20) + 1;  // a thread per 4 MB, at least one
    const std::uint64_t n = std::min<std::uint64_t>({std::min(hw, 8u), bySize, p.files.size()});
    return static_cast<int>(std::max<std::uint64_t>(1, n));
}

}  // namespace

Result<std::vector<std::string>> extractArchive(const std::string& archive, const std::string& destination,
                                                const UnzipOptions& options, const std::atomic<bool>* cancel,
                                                const std::function<void(const UnzipProgress&)>& progress) {
    auto opened = openArchive(archive, ZIP_RDONLY | ZIP_CHECKCONS);
    if (!opened) return fail(opened.error());
    Archive za = std::move(opened.value());
    auto planned = plan(za.get(), options);
    if (!planned) return fail(planned.error());
    Plan& p = planned.value();

    struct stat st;
    // The second stat decides, whatever mkdirsAt returned. stat follows links, so the destination
    // itself may be a link to a folder.
    if (::stat(destination.c_str(), &st) != 0) (void)Files::mkdirsAt(destination);
    if (::stat(destination.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail("cannot use " + destination + " as the destination");
    std::string dest = destination;
    while (dest.size() > 1 && dest.back() == '/') dest.pop_back();

    Status room = checkFreeSpace(dest, p.diskBytes(), options);
    if (!room) return fail(room.error());

    std::vector<std::string> madeDirs;
    Status made = makeDirs(dest, p, madeDirs);
    if (!made) {
        rollBack(p, madeDirs);
        return fail(made.error());
    }
    for (auto& f : p.files) f->temp = freshTemp(dest, f->path);

    // One archive handle per worker (a handle is not shared between threads).
    const int threads = threadCount(options, p);
    std::vector<Archive> handles;
    for (int k = 1; k < threads; ++k) {
        // The plan's entry indexes are used with these handles too, so the archive must not change
        // while the run lasts.
        auto h = openArchive(archive, ZIP_RDONLY);
        if (!h) {
            rollBack(p, madeDirs);
            return fail(h.error());
        }
        handles.push_back(std::move(h.value()));
    }
    // Run refers to p and dest, and the workers use raw pointers into za and handles, so all of
    // these must outlive the joins below.
    Run run{p, dest, cancel};
    // Set before the first thread starts, as a worker may finish and count itself off at once.
    run.workersLeft = threads;
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int k = 0; k < threads; ++k)
        workers.emplace_back(work, k == 0 ? za.get() : handles[static_cast<std::size_t>(k - 1)].get(), std::ref(run));
    UnzipProgress last;
    last.entriesTotal = p.files.size();
    last.bytesTotal = p.totalBytes;
    auto report = [&](bool force) {
        UnzipProgress now = last;
        now.entriesDone = run.entriesDone;
        now.bytesDone = run.bytesDone;
        if (!progress || (!force && now.entriesDone == last.entriesDone && now.bytesDone == last.bytesDone)) return;
        last = now;
        progress(now);
    };
    if (progress) progress(last);
    {
        std::unique_lock<std::mutex> lock(run.m);
        while (run.workersLeft > 0) {
            // A wake-up for no reason does no harm, as the loop tests the count again. The timeout
            // sets the pace of progress reports, and the lock is released around the callback so
            // that workers can finish meanwhile.
            run.cv.wait_for(lock, std::chrono::milliseconds(30));
            lock.unlock();
            if (!run.stopped()) report(false);
            lock.lock();
        }
    }
    for (auto& t : workers) t.join();

    // The last look at the cancel flag: once the renames begin, a cancel no longer has an effect.
    // A stop without an error text means the caller cancelled.
    if (run.stopped()) {
        rollBack(p, madeDirs);
        if (!run.error.empty()) return fail(run.error);
        return fail("cancelled");
    }
    // Every entry is whole: put them in place. A file replaced keeps a second
    // name until the end, so a failure puts the old files back.
    std::vector<std::string> written;
    written.reserve(p.files.size());
    std::vector<bool> kept(p.files.size(), false);
    auto backupOf = [&](std::size_t j) { return p.files[j]->temp + ".old"; };
    // Files before upTo are in place already, the rest are not. If the second of three fails (upTo
    // 1), file 0 gets its old version back or is removed if it was new, and files 1 and 2 lose
    // their temporaries.
    auto undo = [&](std::size_t upTo, const std::string& why) {
        for (std::size_t j = 0; j < upTo; ++j) {
            const std::string final = dest + "/" + p.files[j]->path;
            if (kept[j]) ::rename(backupOf(j).c_str(), final.c_str());
            else ::unlink(final.c_str());
        }
        for (std::size_t j = upTo; j < p.files.size(); ++j) {
            ::unlink(p.files[j]->temp.c_str());
            // This file was not replaced yet, so its backup is just a second name of the old file
            // still in place.
            if (kept[j]) ::unlink(backupOf(j).c_str());
        }
        for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it) ::rmdir(it->c_str());
        return fail("cannot write " + p.files[upTo < p.files.size() ? upTo : 0]->path + ": " + why);
    };
    for (std::size_t i = 0; i < p.files.size(); ++i) {
        FileEntry& f = *p.files[i];
        const std::string final = dest + "/" + f.path;
        struct stat old;
        // A hard link keeps the old content without copying it, and the final name is not vacant
        // at any moment.
        if (::lstat(final.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            // A second name of this run's temp is this run's: one left by a dead run is replaced.
            if (::link(final.c_str(), backupOf(i).c_str()) != 0 &&
                (errno != EEXIST || ::unlink(backupOf(i).c_str()) != 0 || ::link(final.c_str(), backupOf(i).c_str()) != 0))
                return undo(i, std::strerror(errno));
            kept[i] = true;
        }
        // rename replaces the old file in one step. A folder on disk under this name makes it
        // fail, which undoes the files before it.
        if (::rename(f.temp.c_str(), final.c_str()) != 0) return undo(i, std::strerror(errno));
        f.tempMade = false;
        written.push_back(f.path);
    }
    // All files are in place, so the old versions can go; after this nothing can be put back.
    for (std::size_t j = 0; j < p.files.size(); ++j)
        if (kept[j]) ::unlink(backupOf(j).c_str());
    report(true);
    return written;
}

}  // namespace engine
