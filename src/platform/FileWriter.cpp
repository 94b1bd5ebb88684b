/*
 * Queues file replacements for one worker thread, or performs them at once when no thread was
 * started. A job moves from waiting_ to writing_, and if it fails, its callback and error go to
 * failures_ until report() runs them. The mutex m_ guards all three, but is released during disk
 * work and callbacks.
 */
#include "platform/FileWriter.h"

#include <algorithm>
#include <utility>

#include "platform/Files.h"

namespace engine {

FileWriter::FileWriter(bool background) {
    if (background) thread_ = std::thread([this] { run(); });
}

FileWriter::~FileWriter() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    work_.notify_all();
    if (thread_.joinable()) thread_.join();  // the thread empties the queue first
    report();
}

void FileWriter::write(const std::string& path, std::string data, Failed onFailure) {
    if (!thread_.joinable()) {
        const Status s = Files::writeAtomicAt(path, data);
        if (!s && onFailure) onFailure(s.failure());
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        // A waiting write of the same path is superseded: the newer content goes in its own turn.
        std::erase_if(waiting_, [&path](const Job& j) { return j.path == path; });
        waiting_.push_back({path, std::move(data), std::move(onFailure)});
    }
    work_.notify_one();
}

std::optional<std::string> FileWriter::latest(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_);
    // The queue is searched before writing_, since a waiting job is newer than the one being
    // written.
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it)
        if (it->path == path) return it->data;
    if (writing_ && writing_->path == path) return writing_->data;
    return std::nullopt;
}

void FileWriter::flush() {
    {
        std::unique_lock<std::mutex> lock(m_);
        done_.wait(lock, [this] { return waiting_.empty() && !writing_; });
    }
    report();
}

void FileWriter::report() {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (failures_.empty()) return;  // the common case, with no deque made
    }
    std::deque<std::pair<Failed, Error>> failed;
    {
        std::lock_guard<std::mutex> lock(m_);
        failed.swap(failures_);
    }
    // Run without m_ held, so a callback may itself call write() or latest() without deadlock.
    for (auto& [fn, error] : failed)
        if (fn) fn(error);
}

bool FileWriter::idle() const {
    std::lock_guard<std::mutex> lock(m_);
    return waiting_.empty() && !writing_;
}

void FileWriter::run() {
    std::unique_lock<std::mutex> lock(m_);
    while (true) {
        work_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopped with nothing left to write
        writing_ = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        // Read without the lock: only this thread changes writing_, and latest() merely reads it.
        const Status s = Files::writeAtomicAt(writing_->path, writing_->data);
        lock.lock();
        // Recorded before writing_ is cleared, so that a flush() woken below finds the failure to
        // report.
        if (!s) failures_.emplace_back(std::move(writing_->onFailure), s.failure());
        writing_.reset();
        done_.notify_all();
    }
}

}  // namespace engine
