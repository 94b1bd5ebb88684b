// One app at a time on a documents folder: an advisory lock (flock) on a file
// in it, held while the object lives and let go by the system when the
// process ends, however it ends.
#pragma once
#include <string>

#include "platform/Result.h"

namespace engine {

class InstanceLock {
public:
    static constexpr const char* kFileName = ".instance.lock";
    // Takes the folder's lock without waiting; fails when another holds it.
    static Result<InstanceLock> take(const std::string& folder);

    InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace engine
