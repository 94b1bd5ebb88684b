// A pass over rows of the screen split into bands drawn side by side on a few threads, for the
// software renderer's large CPU fills. The threads are started by the first pass split, wait
// for the next pass between them and are joined when the bands go.
#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class RowBands {
public:
    // As many bands as the processor runs threads, at most six.
    static int hardwareBands();

    explicit RowBands(int bands = hardwareBands());
    ~RowBands();
    RowBands(const RowBands&) = delete;
    RowBands& operator=(const RowBands&) = delete;

    // Calls draw(first, end) once for each band of rows [first, end) of the pass: as many bands of
    // about equal height as there are (one row each where there are fewer rows), all but the last
    // on the other threads. Returns when every band is drawn.
    template <class Draw>
    void run(int first, int end, Draw draw) {
        runBands(first, end, [](void* d, int a, int b) { (*static_cast<Draw*>(d))(a, b); }, &draw);
    }

private:
    using Call = void (*)(void*, int, int);
    void runBands(int first, int end, Call call, void* draw);
    void work(int band);
    // Band k of the pass handed out.
    void drawBand(int k) const;

    const int bands_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    // The pass handed out, under mutex_.
    unsigned pass_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
    int first_ = 0, end_ = 0, split_ = 0;
    Call call_ = nullptr;
    void* draw_ = nullptr;
};

}  // namespace engine
