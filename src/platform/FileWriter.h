// Files replaced on a thread of their own, so that a write waiting for the
// disk (fsync) never holds up a frame.
//
// Writes run in the order asked, each through Files::writeAtomicAt (temp
// file, fsync, rename): a reader finds the old file or the new one, never a
// part. A write asked for a path whose earlier write has not started yet
// replaces it (the newer content, in the newer write's turn). latest() gives
// the content a path will have once the writes asked so far are done, so
// the app never reads back a file older than what it wrote. A failure is
// reported through its callback on the event loop thread, by report() (the
// runtime calls it each frame) or flush().
//
// Without a thread (synchronous, for the headless runtime) each write runs
// inside write() and reports its failure before it returns.
//
// The destructor waits for every write asked for: exit loses none.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Result.h"

namespace engine {

class FileWriter {
public:
    using Failed = std::function<void(const Error& error)>;

    explicit FileWriter(bool background);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(const std::string& path, std::string data, Failed onFailure = {});
    // The content path has once the writes asked for are done; none when no write of it is waiting.
    std::optional<std::string> latest(const std::string& path) const;
    // Waits until every write asked for so far is done, then reports.
    void flush();
    // Runs the callbacks of the writes that failed since the last report.
    void report();
    bool idle() const;

private:
    struct Job {
        std::string path, data;
        Failed onFailure;
    };
    void run();

    mutable std::mutex m_;
    std::condition_variable work_, done_;
    std::deque<Job> waiting_;
    std::optional<Job> writing_;
    std::deque<std::pair<Failed, Error>> failures_;  // to report
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine
