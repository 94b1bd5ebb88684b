// Result<T>: a value or an error message, for I/O and data edges.
#pragma once
#include <cerrno>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Error {
    std::string message;
    int code = 0;  // the errno of the system call that failed, when one did
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T valueOr(T fallback) const { return ok() ? std::get<0>(v_) : fallback; }
    const std::string& error() const { return std::get<1>(v_).message; }
    const Error& failure() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

// For operations with no value.
struct Ok {};
using Status = Result<Ok>;
inline Status okStatus() { return Status(Ok{}); }
inline Error fail(std::string message, int code = 0) { return Error{std::move(message), code}; }
// Whether an I/O failure came from a full disk (or a used-up quota).
inline bool lacksRoom(const Error& e) { return e.code == ENOSPC || e.code == EDQUOT; }

}  // namespace engine
