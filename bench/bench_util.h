// Small helpers shared by the benchmark programs.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace benchutil {

inline double seconds(const std::function<void()>& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A measured thing against its baseline, timed in alternating rounds of n calls each so both
// see the same load: the medians of the rounds' ms a call, and of the rounds' ratios.
struct Alternated {
    double baselineMs = 0, measuredMs = 0, ratio = 0;
};
inline Alternated alternate(int rounds, int n, const std::function<void()>& baseline,
                            const std::function<void()>& measured) {
    auto msPerCall = [n](const std::function<void()>& fn) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) fn();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
    };
    for (int i = 0; i < 5; ++i) baseline(), measured();  // warm
    std::vector<double> base, meas, ratios;
    for (int r = 0; r < rounds; ++r) {
        base.push_back(msPerCall(baseline));
        meas.push_back(msPerCall(measured));
        ratios.push_back(meas.back() / base.back());
    }
    return {median(base), median(meas), median(ratios)};
}

inline std::string makeTempDir(const std::string& name) {
    std::string base = std::filesystem::temp_directory_path().string() + "/" + name + "-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    return ::mkdtemp(buf.data()) ? std::string(buf.data()) : base;
}

// Fast reproducible bytes: mostly noise (like compressed image data) with
// some runs, so deflate gains a little.
inline void fillBytes(std::string& out, std::size_t n, std::uint64_t seed) {
    out.resize(n);
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < n; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::uint64_t v = (i / 4096) % 5 == 0 ? 0x2020202020202020ull : x;  // every fifth 4 KB block is a run
        for (std::size_t k = 0; k < 8 && i + k < n; ++k) out[i + k] = static_cast<char>(v >> (8 * k));
    }
}

inline int run(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace benchutil
