/*
 * Builds and reads back the text that ties a process to its pid and start time. own() joins the
 * two and caches the result under a mutex. parse() splits such text for isMark() and alive(), and
 * alive() compares the stored start with a fresh read of /proc.
 */
#include "platform/ProcessIdentity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>

namespace engine::processIdentity {
namespace {

// A run of at most 19 digits as a number.
std::optional<unsigned long long> number(std::string_view s) {
    // Nineteen digits stay below 2^64 (about 1.8e19), so the value cannot overflow.
    if (s.empty() || s.size() > 19) return std::nullopt;
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

struct Parsed {
    unsigned long long pid = 0;
    std::optional<unsigned long long> start;  // none: a mark of the pid alone
};

std::optional<Parsed> parse(std::string_view mark) {
    const auto dot = mark.find('.');
    // Without a dot, substr(0, npos) takes the whole text. "12.34.5" fails below, as "34.5" is not
    // all digits.
    const auto pid = number(mark.substr(0, dot));
    if (!pid || *pid == 0 || *pid > 999'999'999) return std::nullopt;
    if (dot == std::string_view::npos) return Parsed{*pid, std::nullopt};
    const auto start = number(mark.substr(dot + 1));
    if (!start) return std::nullopt;
    return Parsed{*pid, start};
}

}  // namespace

std::optional<unsigned long long> startOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!in || !std::getline(in, stat)) return std::nullopt;
    // The name, field 2, is in parentheses and may hold anything: count from its end.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The first field after the parenthesis is number 3, so the twentieth one read is the start
    // time.
    for (int k = 3; k <= 22 && fields >> field; ++k)
        if (k == 22) return number(field);
    return std::nullopt;
}

std::string own() {
    // Read once a process (a child made by fork reads its own).
    static std::mutex m;
    static long markPid = 0;
    static std::string mark;
    std::lock_guard<std::mutex> lock(m);
    if (const long pid = ::getpid(); pid != markPid) {
        const auto start = startOf(pid);
        mark = std::to_string(pid) + (start ? "." + std::to_string(*start) : "");
        markPid = pid;
    }
    return mark;
}

bool isMark(std::string_view text) { return parse(text).has_value(); }

std::optional<bool> alive(std::string_view mark) {
    const auto m = parse(mark);
    if (!m) return std::nullopt;
    if (!m->start) {
        if (static_cast<long>(m->pid) == ::getpid()) return true;
        // Signal 0 only tests for existence; EPERM means the pid is taken by a process this one
        // may not signal.
        return ::kill(static_cast<pid_t>(m->pid), 0) == 0 || errno == EPERM;
    }
    // An ended process gives none, which differs from any stored start.
    return startOf(static_cast<long>(m->pid)) == m->start;
}

}  // namespace engine::processIdentity
