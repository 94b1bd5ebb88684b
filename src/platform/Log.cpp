/*
 * Joins name and message into one line and hands it, under one mutex, to the installed sink or
 * else to stdout. LogCapture and LogWatch install a sink when built and put the previous one back
 * when destroyed, so nested ones must go in reverse order of creation. A sink runs with the mutex
 * held, so it must not call logLine or setLogSink.
 */
#include "platform/Log.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& sink() {
    static LogSink s;
    return s;
}
// Set once stdout's reader is gone (a closed pipe): later lines are dropped.
bool g_stdoutGone = false;

// Hands a line to a sink, or prints it when there is none.
void pass(const LogSink& to, const std::string& line) {
    if (to) {
        to(line);
    } else if (!g_stdoutGone) {
        // Cleared so that an EPIPE left by an earlier call is not taken for this one's.
        errno = 0;
        const bool failed = std::fprintf(stdout, "%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0;
        if (failed && errno == EPIPE) g_stdoutGone = true;
        if (failed) std::clearerr(stdout);
    }
}
}  // namespace

void logLine(std::string_view name, std::string_view message) {
    std::string line;
    if (!name.empty()) {
        line.append(name);
        line.append(" : ");
    }
    line.append(message);
    std::lock_guard<std::mutex> lock(sinkMutex());
    pass(sink(), line);
}

LogSink setLogSink(LogSink s) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](const std::string& l) { lines_.push_back(l); });
}

LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

LogWatch::LogWatch(std::string fragment) : fragment_(std::move(fragment)) {
    previous_ = setLogSink([this](const std::string& l) {
        if (l.find(fragment_) != std::string::npos) seen_ = true;
        // logLine already holds the mutex here, hence pass() and not logLine.
        pass(previous_, l);
    });
}

LogWatch::~LogWatch() { setLogSink(std::move(previous_)); }

}  // namespace engine
