/*
 * Wraps POSIX and std::filesystem calls so that failures come back as values carrying a message,
 * and often the errno. The members taking a name and a Folder only build a path and pass it to the
 * matching "At" function, which does the work. Writes go to a temporary file beside the target and
 * are then renamed over it; leftovers of ended processes are recognised by the process identity in
 * their names. Other functions choose the temporary and documents folders and check who owns them.
 * The shared state is the temp name counter and two test hooks.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/FreeSpace.h"
#include "platform/ProcessIdentity.h"

namespace engine {
namespace fs = std::filesystem;
namespace {
// Bytes the next write may store before it is made to fail; -1 means no failure is asked for.
std::atomic<long> g_failAfter{-1};
// Keeps temp names apart when one process writes the same path twice at once.
std::atomic<unsigned> g_tempCounter{0};

// The test hook's path whose removal fails, and its error.
std::mutex g_failRemovalLock;
std::string g_failRemovalPath;
int g_failRemovalError = 0;

bool removalFailsHere(const std::string& p) {
    std::lock_guard<std::mutex> hold(g_failRemovalLock);
    if (g_failRemovalPath.empty() || p != g_failRemovalPath) return false;
    // Sets errno as a failed unlink would, so removeAt reports both through the same line.
    errno = g_failRemovalError;
    return true;
}

// Why the folder cannot take temporaries, or "" when it can.
std::string temporaryFault(const std::string& dir) {
    if (dir.empty()) return "empty";
    if (dir[0] != '/') return "not an absolute path";
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "not a folder";
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    // Whoever owns the folder, or may write in it unchecked, can put a folder of their own in
    // place of the app's (rename it away, make another under its name).
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return "it belongs to another user";
    // In a sticky folder only the owner of an entry, the folder's owner or root may rename or
    // remove it, which is why a folder like /tmp with mode 1777 passes.
    if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX)) return "other users can write in it and it is not sticky";
    return "";
}

Error failWithErrno(const std::string& what) {
    // Copied first, because building the message may change errno.
    const int code = errno;
    return fail(what + ": " + std::strerror(code), code);
}
}  // namespace

// Failures to make the folders are dropped here, as a constructor has no status to return; a later
// write into such a folder reports its own. The resource folder is not made.
Files::Files(std::string resourceDir, std::string documentsDir, std::string temporaryDir)
    : resource_(std::move(resourceDir)), documents_(std::move(documentsDir)), temporary_(std::move(temporaryDir)) {
    (void)mkdirsAt(documents_);
    (void)mkdirsAt(temporary_);
}

const std::string& Files::dir(Folder f) const {
    switch (f) {
        case Folder::Resource: return resource_;
        case Folder::Documents: return documents_;
        case Folder::Temporary: return temporary_;
    }
    // Reached only by a Folder value that no case takes.
    return documents_;
}

std::string Files::path(const std::string& name, Folder f) const {
    const std::string& d = dir(f);
    if (name.empty()) return d;
    return d + "/" + name;
}

bool Files::exists(const std::string& name, Folder f) const { return existsAt(path(name, f)); }
Result<std::string> Files::read(const std::string& name, Folder f) const { return readAt(path(name, f)); }
Status Files::writeAtomic(const std::string& name, Folder f, const std::string& data) const {
    return writeAtomicAt(path(name, f), data);
}
Status Files::remove(const std::string& name, Folder f) const { return removeAt(path(name, f)); }
Status Files::removeTree(const std::string& name, Folder f) const { return removeTreeAt(path(name, f)); }
Result<std::vector<std::string>> Files::list(const std::string& name, Folder f) const { return listAt(path(name, f)); }
Status Files::mkdirs(const std::string& name, Folder f) const { return mkdirsAt(path(name, f)); }

bool Files::existsAt(const std::string& p) {
    // stat follows links, so a link to a regular file counts as a file and a dangling link does
    // not.
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::dirExistsAt(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty result means a regular file; otherwise it is a phrase ready to follow "cannot open X:
// ".
std::string Files::notAFileAt(const std::string& p) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a file";
}

// True only when the path is known to be absent. It uses lstat, so a dangling link counts as
// something, and an error such as denied permission does not count as absence.
bool Files::nothingAt(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool Files::isLinkAt(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Two equal stamps suggest an unchanged file. Device and inode tell when another file was renamed
// into place, even one of equal size, and the times tell of changes made in place.
std::optional<FileStamp> Files::stampAt(const std::string& p) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto ns = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return FileStamp{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size), ns(st.st_mtim),
                     ns(st.st_ctim)};
}

Result<std::string> Files::readAt(const std::string& p) {
    // A FIFO would block the open: only a file is opened.
    if (const std::string what = notAFileAt(p); !what.empty() && !nothingAt(p))
        return fail("cannot open " + p + ": " + what);
    // An absent path also gets here, and the open then fails with the plain message.
    std::ifstream in(p, std::ios::binary);
    if (!in) return fail("cannot open " + p);
    std::ostringstream ss;
    // For an empty file this sets the fail bit on ss, not on in, so the result is an empty string
    // and not an error.
    ss << in.rdbuf();
    if (in.bad()) return fail("cannot read " + p);
    return ss.str();
}

// staleTempsOf takes these names apart again, so the order of tag, identity, "_" and counter must
// change in both places together.
std::string Files::tempNameOf(const std::string& p, const std::string& tag, unsigned counter) {
    return p + tag + processIdentity::own() + "_" + std::to_string(counter);
}

// Gives bare file names, sorted, not paths. A folder that cannot be read gives an empty list or
// the names found so far, with no error.
std::vector<std::string> Files::staleTempsOf(const std::string& p, const std::string& tag) {
    const fs::path target(p);
    const std::string prefix = target.filename().string() + tag;
    std::vector<std::string> stale;
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        // The last underscore splits identity from counter, so the identity may hold underscores
        // itself. With the tag ".tmp", "a.txt.tmpID_12" yields "ID" and "12"; a name with no
        // digits after the underscore, or with anything else there, is skipped.
        const auto us = rest.rfind('_');
        if (us == std::string_view::npos || us + 1 == rest.size() ||
            rest.find_first_not_of("0123456789", us + 1) != std::string_view::npos)
            continue;
        // A temp of a running process may be in the middle of a write, so only identities reported
        // as not alive are listed.
        if (processIdentity::alive(rest.substr(0, us)) == false) stale.push_back(name);
    }
    std::sort(stale.begin(), stale.end());
    return stale;
}

std::vector<std::string> Files::removeStaleTempsOf(const std::string& p, const std::string& tag) {
    std::vector<std::string> removed;
    const fs::path folder = fs::path(p).parent_path();
    for (const auto& name : staleTempsOf(p, tag)) {
        std::error_code rm;
        // fs::remove gives false for a file already gone, so the list holds just what this call
        // removed.
        if (fs::remove(folder / name, rm)) removed.push_back(name);
    }
    return removed;
}

// Until the rename succeeds the old file is untouched, so each failure before it leaves the
// previous content readable. Missing parent folders are made first; if that fails, the open below
// reports it.
Status Files::writeAtomicAt(const std::string& p, const std::string& data) {
    const fs::path target(p);
    if (target.has_parent_path()) (void)mkdirsAt(target.parent_path().string());
    // Simulates a full disk before a temp file exists, with the same error code a real one gives.
    if (const auto fakeFree = fakedFreeBytes(); fakeFree && data.size() > *fakeFree)
        return fail("cannot write " + p + ": " + std::strerror(ENOSPC), ENOSPC);
    const std::string tmp = tempNameOf(p, ".tmp", g_tempCounter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0) return failWithErrno("cannot create " + tmp);
    // Taking the value also resets it, so it affects one write only. With a limit of 10, a write
    // of 100 bytes stores 10, drops the temp file and fails, while a write of 10 bytes goes
    // through as usual and still uses up the hook.
    long limit = g_failAfter.exchange(-1);
    std::size_t toWrite = data.size();
    bool injected = false;
    if (limit >= 0 && static_cast<std::size_t>(limit) < toWrite) {
        toWrite = static_cast<std::size_t>(limit);
        injected = true;
    }
    // Closes and removes the temp file; the failure keeps the errno that caused it.
    auto giveUp = [&tmp, fd](const std::string& what) {
        // close and unlink may overwrite errno, so the cause is kept before they run.
        const int code = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(what + ": " + std::strerror(code), code);
    };
    std::size_t done = 0;
    while (done < toWrite) {
        // write may take fewer bytes than offered; the loop goes on from done. A call interrupted
        // by a signal before storing anything is simply repeated.
        const ssize_t n = ::write(fd, data.data() + done, toWrite - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return giveUp("cannot write " + p);
        }
        done += static_cast<std::size_t>(n);
    }
    if (injected) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot write " + p + ": interrupted");
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete content.
    if (::fsync(fd) != 0) return giveUp("cannot sync " + p);
    ::close(fd);
    // Replaces the target in one step, which works only within one filesystem; that is why the
    // temp file lies in the target's own folder.
    if (::rename(tmp.c_str(), p.c_str()) != 0) {
        // giveUp is not used here because fd is already closed, and closing it again could hit a
        // descriptor another thread has just opened.
        const int code = errno;
        ::unlink(tmp.c_str());
        return fail("cannot replace " + p + ": " + std::strerror(code), code);
    }
    // Make the rename itself durable.
    if (target.has_parent_path()) {
        // Done as far as possible: the new content is already in place, so a failure to open or
        // sync the folder is not reported.
        const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return okStatus();
}

Status Files::removeAt(const std::string& p) {
    // A file that does not exist counts as removed. The hook is asked first, so the file stays in
    // place when a failure is simulated.
    if (removalFailsHere(p) || (::unlink(p.c_str()) != 0 && errno != ENOENT)) return failWithErrno("cannot remove " + p);
    return okStatus();
}

Status Files::removeTreeAt(const std::string& p) {
    std::error_code ec;
    // A missing path is no error here, and a link is removed itself without touching its target.
    fs::remove_all(p, ec);
    if (ec) return fail("cannot remove " + p + ": " + ec.message());
    return okStatus();
}

Result<std::vector<std::string>> Files::listAt(const std::string& p) {
    std::error_code ec;
    std::vector<std::string> out;
    // Collects names, not paths, and includes subfolders; "." and ".." are left out by the
    // iterator. Sorting below makes the order independent of the filesystem.
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    if (ec) return fail("cannot list " + p + ": " + ec.message());
    std::sort(out.begin(), out.end());
    return out;
}

Status Files::mkdirsAt(const std::string& p) {
    // Each missing folder of the path is made 0755: a default ACL of its parent is masked by
    // that mode, so it cannot give others write (as std::filesystem's 0777 lets it).
    if (p.empty()) return fail("cannot make a folder of an empty path");
    // Walks the path one slash at a time, from position 1 so that a leading "/" is not taken as a
    // folder. "/a/b" tries "/a", then "/a/b"; in "a//b" the middle part "a/" is skipped for its
    // trailing slash.
    for (std::size_t end = p.find('/', 1);; end = p.find('/', end + 1)) {
        const std::string part = p.substr(0, end);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST)
            return failWithErrno("cannot make " + p);
        if (end == std::string::npos) break;
    }
    // EEXIST was accepted above even where a file holds the name, so the end result is checked
    // once more.
    if (!dirExistsAt(p)) return fail("cannot make " + p + ": " + std::strerror(ENOTDIR), ENOTDIR);
    return okStatus();
}

// Has no counter, so a process has one probe name per folder; removeStaleWriteProbesIn reads the
// identity as everything after the prefix.
std::string Files::writeProbeNameIn(const std::string& dir) {
    return dir + "/" + kWriteProbePrefix + processIdentity::own();
}

bool Files::canCreateIn(const std::string& dir, std::string& why) {
    const std::string probe = writeProbeNameIn(dir);
    // Actually creating a file also catches what permission bits do not show, such as a read-only
    // mount. O_NOFOLLOW makes the open fail if the name is a link, rather than empty the link's
    // target.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::vector<std::string> Files::removeStaleWriteProbesIn(const std::string& dir) {
    const std::string prefix = kWriteProbePrefix;
    std::vector<std::string> removed;
    auto names = listAt(dir);
    if (!names) return removed;
    for (const std::string& name : names.value()) {
        if (name.rfind(prefix, 0) != 0) continue;
        // The probe of a process still running is left for that process to remove.
        if (processIdentity::alive(std::string_view(name).substr(prefix.size())) != false) continue;
        const std::string full = dir + "/" + name;
        struct stat st;
        // Probes are never written to, so anything with content, or anything but a regular file,
        // is not one and is kept. lstat judges a link as a link, not by its target.
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) continue;
        if (::unlink(full.c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

// Flushes the whole filesystem that holds the folder, so it can take long when other programs have
// much unwritten data. Nothing is reported on failure.
void Files::syncDiskOf(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

void Files::failNextWriteAfter(long bytes) { g_failAfter = bytes; }

// Stays in force until called again, unlike the write hook; an empty path switches it off. Only
// removeAt asks it, and the path must match character for character.
void Files::failRemovalOf(const std::string& path, int error) {
    std::lock_guard<std::mutex> hold(g_failRemovalLock);
    g_failRemovalPath = path;
    g_failRemovalError = error;
}

// TMPDIR is tried first, then the fallback. passedOver is filled when TMPDIR is set but unusable,
// even if the fallback then succeeds, so a caller can warn about it; a TMPDIR set to nothing
// counts as unusable too.
Result<std::string> Files::temporaryRoot(std::string* passedOver, const std::string& fallback) {
    if (passedOver) passedOver->clear();
    if (const char* t = std::getenv("TMPDIR")) {
        const std::string fault = temporaryFault(t);
        if (fault.empty()) return std::string(t);
        if (passedOver) *passedOver = "TMPDIR \"" + std::string(t) + "\" cannot take temporary files (" + fault + ")";
    }
    const std::string fault = temporaryFault(fallback);
    if (fault.empty()) return fallback;
    std::string why = "no temporary folder can be used: " + fallback + " (" + fault + ")";
    if (passedOver && !passedOver->empty()) why += ", " + *passedOver;
    return fail(why);
}

void Files::keepOthersFromWriting() {
    // The mask can be read only by setting it, so 0 stands just until the next call restores the
    // old bits plus group and other write. A mask of 0002 becomes 0022, and 0077 stays as it is.
    const mode_t was = ::umask(0);
    ::umask(was | S_IWGRP | S_IWOTH);
}

Result<std::string> Files::defaultDocumentsDir(const std::string& appName) {
    // A relative value is ignored and the home folder is used. With "/data" and the app name
    // "demo" the result is "/data/demo".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/" + appName;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return "/tmp/" + appName;
    // Checked here because mkdirsAt would otherwise create the missing home folder along with the
    // rest of the path.
    if (!dirExistsAt(home)) return fail("the home folder " + home + " does not exist (it is not made)");
    return home + "/.local/share/" + appName;
}

std::string Files::documentsFolderFault(const std::string& p) {
    struct stat link, st;
    // A path that cannot be looked up has no fault, as when the folder has yet to be made.
    if (::lstat(p.c_str(), &link) != 0) return "";
    const uid_t me = ::geteuid();
    // The link is judged before its target, since whoever owns the link can point it elsewhere
    // later; stat below then looks at the folder it leads to.
    if (S_ISLNK(link.st_mode) && link.st_uid != me) return "the documents folder " + p + " is a link of another user";
    if (::stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";  // said where it is used
    if (st.st_uid != me) return "the documents folder " + p + " belongs to another user";
    if (st.st_mode & S_IWOTH)
        return "the documents folder " + p + " can be written by other users (chmod o-w " + p + " makes it usable)";
    return "";
}

}  // namespace engine
