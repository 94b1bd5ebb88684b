// The app's folders and file operations. Paths given with a folder are
// relative names inside it; the *At functions take absolute paths.
#pragma once
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Result.h"

namespace engine {

enum class Folder { Resource, Documents, Temporary };

// What tells one state of a file on disk from another: a write in place changes its size or
// times, a replace its inode.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // ns
    bool operator==(const FileStamp&) const = default;
};

// The modes the app makes folders and files with: never writable by group or others. A
// default ACL of the parent folder gives a new one no more than these (the umask is then not
// applied), so every folder and file the app makes is made with them, not with 0777 or 0666.
inline constexpr unsigned kFolderMode = 0755;
inline constexpr unsigned kFileMode = 0644;
// The name of a write probe begins so; the writer's mark follows.
inline constexpr const char* kWriteProbePrefix = ".write-check.";

class Files {
public:
    Files(std::string resourceDir, std::string documentsDir, std::string temporaryDir);

    const std::string& dir(Folder f) const;
    // Absolute path of name in folder (name may hold "/" for subfolders).
    std::string path(const std::string& name, Folder f) const;
    bool exists(const std::string& name, Folder f) const;
    Result<std::string> read(const std::string& name, Folder f) const;
    // Replaces the file atomically: temp file, fsync, rename; parents are made.
    // (A full disk faked by fakeFreeBytes, in FreeSpace.h, fails it as a real one would.)
    Status writeAtomic(const std::string& name, Folder f, const std::string& data) const;
    Status remove(const std::string& name, Folder f) const;
    Status removeTree(const std::string& name, Folder f) const;
    // Names of the entries of a folder (not recursive), sorted.
    Result<std::vector<std::string>> list(const std::string& name, Folder f) const;
    Status mkdirs(const std::string& name, Folder f) const;

    // Absolute-path forms.
    static bool existsAt(const std::string& path);
    static bool dirExistsAt(const std::string& path);
    // What stands at path when it is no regular file, for a line: "no such file",
    // "a folder", "a FIFO", "a device", "a socket"; empty for a file.
    static std::string notAFileAt(const std::string& path);
    // Nothing at all stands at path (a name free to take).
    static bool nothingAt(const std::string& path);
    // A symbolic link stands at path (whatever it points at, or nothing).
    static bool isLinkAt(const std::string& path);
    // The stamp of the regular file at path; none when there is none.
    static std::optional<FileStamp> stampAt(const std::string& path);
    static Result<std::string> readAt(const std::string& path);
    static Status writeAtomicAt(const std::string& path, const std::string& data);
    static Status removeAt(const std::string& path);
    static Status removeTreeAt(const std::string& path);
    static Result<std::vector<std::string>> listAt(const std::string& path);
    // Makes the folder and its missing parents, each 0755 at most (see kFolderMode).
    static Status mkdirsAt(const std::string& path);
    // Flushes everything written to the disk that holds the folder.
    static void syncDiskOf(const std::string& folder);

    // A temp file of path for this process: path + tag + the writer's mark (its pid and
    // start time, see ProcessIdentity.h) + "_" + counter. Tags: ".tmp" for atomic
    // writes, ".rec" for recordings.
    static std::string tempNameOf(const std::string& path, const std::string& tag, unsigned counter);
    // The names of the temp files of path that processes now gone left (killed
    // mid-write), sorted; names holding the pid alone, of earlier versions, count
    // while that pid is taken.
    static std::vector<std::string> staleTempsOf(const std::string& path, const std::string& tag = ".tmp");
    // Removes those; returns their names.
    static std::vector<std::string> removeStaleTempsOf(const std::string& path, const std::string& tag = ".tmp");

    // Test hook: the next atomic write fails after writing this many bytes
    // (as a crash or full disk would); -1 turns it off.
    static void failNextWriteAfter(long bytes);

    // The default documents folder: $XDG_DATA_HOME/<app> when that is an absolute path (a
    // relative one is ignored, as the XDG rules say), else <home>/.local/share/<app>, home
    // being $HOME or, unset, the password database's; with neither, /tmp/<app>. Fails when
    // the home folder does not exist: it is not made.
    static Result<std::string> defaultDocumentsDir(const std::string& appName);
    // Why a documents folder must not be used, or "" when it may: a folder (or a link to
    // one) owned by another user or writable by others. A folder not there yet is fine.
    static std::string documentsFolderFault(const std::string& path);

    // The folder temporaries go under: $TMPDIR when it is an absolute path to a folder this
    // user can write in, owned by this user or root, and, when others can write in it, sticky
    // (so no one else can rename what the app makes there); else the fallback, /tmp (as
    // other programs do), which must be so too. When $TMPDIR is set
    // and passed over, *passedOver says why. Fails when neither can be used.
    static Result<std::string> temporaryRoot(std::string* passedOver = nullptr, const std::string& fallback = "/tmp");
    // Folders and files made from now on are never writable by others, whatever the umask
    // (folders at most 0755, files at most 0644): the umask may narrow them, never widen them.
    static void keepOthersFromWriting();

    // Whether a file can be made in dir, checked with an empty probe file that is removed
    // again; else why not. The probe is named ".write-check.<mark>" (this process's mark).
    static bool canCreateIn(const std::string& dir, std::string& why);
    static std::string writeProbeNameIn(const std::string& dir);
    // Removes the empty probes that processes now gone left in dir (killed mid-check);
    // returns their names. A probe named with a pid alone counts while that pid runs.
    static std::vector<std::string> removeStaleWriteProbesIn(const std::string& dir);

    // Test hook: removing the file at this path fails with this error until it is called
    // again with an empty path (a file that cannot be unlinked, as an immutable one).
    static void failRemovalOf(const std::string& path, int error = EPERM);

private:
    std::string resource_, documents_, temporary_;
};

}  // namespace engine
