/*
 * Opens or creates the lock file in a folder, tries a non-blocking exclusive flock on it, and
 * keeps the descriptor in a movable object that closes it when destroyed.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"

namespace engine {

Result<InstanceLock> InstanceLock::take(const std::string& folder) {
    (void)Files::mkdirsAt(folder);
    const std::string path = folder + "/" + kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0) return fail("cannot open " + path + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return fail("another instance of the app is using the documents folder " + folder);
        return fail("cannot lock " + path + ": " + std::strerror(err));
    }
    return InstanceLock(fd);
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        // -1 marks an object that owns nothing, so the moved descriptor is closed once, by its new
        // owner.
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

}  // namespace engine
