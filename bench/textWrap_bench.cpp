// Wrapping one word of 100,000 characters (a cover text that is one long
// word) into lines of 300 px. Goal: under a second; the work grows with the
// text's length, not with its square. Prints the median of a few runs and a
// run of a tenth the length for the ratio.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.h"
#include "platform/Display.h"
#include "platform/render/Fonts.h"

namespace {

double wrapSeconds(std::size_t chars, std::size_t& lines) {
    std::string word;
    while (word.size() < chars) word += "abcdefghij";
    auto t = engine::newText(nullptr, word, 0, 0, 300, "", 24, engine::Text::Align::Left);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) times.push_back(benchutil::seconds([&] { lines = engine::layoutText(*t).lines.size(); }));
    return benchutil::median(times);
}

}  // namespace

int main() {
    std::size_t lines = 0, shortLines = 0;
    const double whole = wrapSeconds(100000, lines);
    const double tenth = wrapSeconds(10000, shortLines);
    std::printf("textWrap_bench : a 100000-character word in %zu lines: %.3f s (goal < 1 s); "
                "10000 characters: %.3f s; ratio %.1f\n",
                lines, whole, tenth, tenth > 0 ? whole / tenth : 0);
    return whole < 1 ? 0 : 1;
}
