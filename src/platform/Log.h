// Diagnostics: printed lines "name : message" to one sink that tests can capture.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Prints "name : message" (or the plain message when name is empty).
void logLine(std::string_view name, std::string_view message);

// Replaces the sink (stdout by default); returns the previous one.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);

// Collects lines while alive; restores the previous sink when destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

// Watches for a line holding a fragment while alive; every line still goes to
// the previous sink. Lines may come from any thread.
class LogWatch {
public:
    explicit LogWatch(std::string fragment);
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;
    bool seen() const { return seen_.load(); }

private:
    std::string fragment_;
    std::atomic<bool> seen_{false};
    LogSink previous_;
};

}  // namespace engine
