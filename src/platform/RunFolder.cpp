#include "platform/RunFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "platform/ProcessIdentity.h"

namespace engine::runFolder {
namespace {

constexpr std::size_t kUniqueChars = 6;  // mkdtemp's XXXXXX

bool alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string markText(const std::string& appName, const std::string& mark) { return appName + " " + mark + "\n"; }

// Whether dir holds the mark file a run of appName with this mark wrote: a file of this user
// (no link) with exactly that text.
bool markedBy(const std::string& dir, const std::string& appName, const std::string& mark) {
    const std::string path = dir + "/" + kMarkFile;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const std::string want = markText(appName, mark);
    std::string got(want.size() + 1, '\0');
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) n = ::read(fd, got.data(), got.size());
    ::close(fd);
    return n == static_cast<ssize_t>(want.size()) && got.compare(0, want.size(), want) == 0;
}

// Whether dir is empty but for an empty mark file of this user (a run killed before it wrote it).
bool holdsNothing(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != kMarkFile) return false;
        struct stat st;
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 || st.st_uid != ::getuid())
            return false;
    }
    return !ec;
}

}  // namespace

std::optional<std::string> markOfName(const std::string& name, const std::string& appName) {
    const std::string prefix = appName + "-";
    if (name.size() < prefix.size() + 2 + kUniqueChars || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::size_t dash = name.size() - kUniqueChars - 1;
    if (name[dash] != '-') return std::nullopt;
    for (std::size_t i = dash + 1; i < name.size(); ++i)
        if (!alnum(name[i])) return std::nullopt;
    const std::string mark = name.substr(prefix.size(), dash - prefix.size());
    if (!processIdentity::isMark(mark)) return std::nullopt;
    return mark;
}

std::string make(const std::string& root, const std::string& appName) {
    const std::string mark = processIdentity::own();
    std::string pattern = root + "/" + appName + "-" + mark + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return "";
    const std::string path = pattern + "/" + kMarkFile;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string text = markText(appName, mark);
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written) ::unlink(path.c_str());
    }
    return pattern;
}

std::vector<Removal> removeLeft(const std::string& root, const std::string& appName) {
    namespace fs = std::filesystem;
    std::vector<Removal> out;
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const auto mark = markOfName(p.filename().string(), appName);
        if (!mark || processIdentity::alive(*mark) != false) continue;
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        std::error_code rm;
        if (markedBy(p.string(), appName, *mark)) {
            fs::remove_all(p, rm);
        } else if (holdsNothing(p.string())) {
            // A run killed as it made the folder, before its mark was written: an empty folder
            // (or one with an empty mark file) goes; nothing in it is anyone's.
            const std::string markFile = p.string() + "/" + kMarkFile;
            ::unlink(markFile.c_str());
            if (::rmdir(p.c_str()) != 0) continue;
        } else {
            continue;
        }
        out.push_back({p.string(), rm ? rm.message() : ""});
    }
    return out;
}

}  // namespace engine::runFolder
