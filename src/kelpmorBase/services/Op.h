// An operation slot the app installs at wiring time or swaps while it runs: a
// std::function that knows its name, so a slot left empty can be named where
// the wiring is checked.
#pragma once
#include <cassert>
#include <cstddef>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace fablorin {

template <class Sig>
class Op;

template <class R, class... Args>
class Op<R(Args...)> {
public:
    explicit Op(std::string_view name) : name_(name) {}
    Op(const Op&) = default;
    Op& operator=(const Op& other) {  // takes the other slot's operation, keeps this name
        fn_ = other.fn_;
        return *this;
    }

    // Puts the operation in (or replaces the one there); nullptr empties the slot.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Op>)
    Op& operator=(F&& f) {
        fn_ = std::forward<F>(f);
        return *this;
    }
    template <class F>
    void install(F&& f) {
        fn_ = std::forward<F>(f);
    }

    std::string_view name() const { return name_; }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    const std::function<R(Args...)>& function() const { return fn_; }

    friend bool operator==(const Op& op, std::nullptr_t) { return !op.fn_; }

    R operator()(Args... args) const {
        assert(fn_ && "operation not installed");
        return fn_(std::forward<Args>(args)...);
    }

private:
    std::string_view name_;
    std::function<R(Args...)> fn_;
};

}  // namespace fablorin
