/*
 * Splits one pass among worker threads and the calling thread, which draws the last band itself
 * and then waits. The pass fields are written under the mutex before the pass number moves;
 * workers then read them unlocked, as they stay put until the pending count reaches zero.
 */
#include "platform/render/RowBands.h"

#include <algorithm>

namespace engine {

int RowBands::hardwareBands() {
    constexpr unsigned kMost = 6;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMost));
}

RowBands::RowBands(int bands) : bands_(std::max(1, bands)) {}

RowBands::~RowBands() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void RowBands::drawBand(int k) const {
    const long long rows = end_ - first_;
    // Both ends come from the same formula, so bands meet without gap or overlap: 10 rows in 4
    // bands split at 0, 2, 5, 7 and 10.
    const int a = first_ + static_cast<int>(rows * k / split_), b = first_ + static_cast<int>(rows * (k + 1) / split_);
    call_(draw_, a, b);
}

void RowBands::runBands(int first, int end, Call call, void* draw) {
    if (end <= first) return;
    const int split = static_cast<int>(std::min<long long>(bands_, static_cast<long long>(end) - first));
    if (split == 1) {
        call(draw, first, end);
        return;
    }
    if (threads_.empty())
        for (int k = 0; k + 1 < bands_; ++k) threads_.emplace_back(&RowBands::work, this, k);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first_ = first, end_ = end, split_ = split;
        call_ = call, draw_ = draw;
        pending_ = static_cast<int>(threads_.size());
        ++pass_;
    }
    start_.notify_all();
    drawBand(split - 1);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
}

void RowBands::work(int band) {
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stopping_ || pass_ != seen; });
        if (stopping_) return;
        seen = pass_;
        const bool mine = band + 1 < split_;
        lock.unlock();
        if (mine) drawBand(band);
        lock.lock();
        // A worker without a band counts down too, since pending_ starts at the number of threads;
        // otherwise the caller would wait forever.
        if (--pending_ == 0) done_.notify_one();
    }
}

}  // namespace engine
