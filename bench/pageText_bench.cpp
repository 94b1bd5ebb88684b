// Entering a story page with its text (text file read, lines laid out,
// covers, scrolling, first frame drawn) against entering the same page
// without a text file. Prints the median time of each and their ratio.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_util.h"
#include "kelpmorBase/narration/soundBasket.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/text/insertText.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "platform/Runtime.h"
#include "platform/render/Fonts.h"
#include "scenes/PageLayout.h"
#include "scenes/PageScene.h"

namespace {

constexpr int kPage = 5;  // book 1, page 4
constexpr int kRuns = 200;

void writePng(const std::string& path, int w, int h) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 180, 200, 240, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// The page's text as the sample library writes it: two frames, three sentences, centred.
std::string textFile() {
    using nlohmann::json;
    const json en = json::array({json::array({{{"lines", {"The little fox walked to the hill."}}},
                                             {{"lines", {"There, the little fox met the kind turtle."}}}}),
                                 json::array({{{"lines", {"\"Hello, my friend!\" said the kind turtle."}}}})});
    const json ko = json::array({json::array({{{"lines", {"아기 여우는 언덕으로 걸어갔어요."}}},
                                             {{"lines", {"그곳에서 아기 여우는 친절한 거북이를 만났어요."}}}}),
                                 json::array({{{"lines", {"\"안녕, 친구야!\" 친절한 거북이가 말했어요."}}}})});
    json ts = {{"en", en}, {"ko", ko}, {"ch", en}, {"vn", en}};
    ts["rooms"] = json::array({json::array({json::array({"gap_top_add", {"autoMiddle", 0}}),
                                            json::array({"fontSize_add", {1, 1}}),
                                            json::array({"gapY_add", {0, 1}})}),
                               json::array({json::array({"gap_top_add", {"autoMiddle"}}),
                                            json::array({"fontSize_add", {1}})})});
    return json{{"fontSize", 23}, {"gapLeft", 6}, {"gapTop", 4}, {"textSource", ts}}.dump();
}

// Each entry reads and lays out the text afresh, as a page not seen for a while does: the
// file's time moved on, the kept layouts forgotten.
double medianEntry(fablorin::Hub& hub, engine::Runtime& rt, const std::string& text) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        std::error_code ec;
        std::filesystem::last_write_time(text, std::filesystem::file_time_type::clock::now(), ec);
        engine::forgetLayouts();
        times.push_back(benchutil::seconds([&] {
            fablorin::cleanGo(hub, kPage, kPage);
            rt.frame();
        }));
        rt.advance(300);
    }
    return benchutil::median(times) * 1000;
}

}  // namespace

int main() {
    SDL_Init(0);
    const std::string docs = benchutil::makeTempDir("fablorin-text-bench");
    for (const auto& e : fablorin::pageLayouts::forPage(kPage).entries)
        writePng(docs + "/images/" + e.file, static_cast<int>(e.width), static_cast<int>(e.height));
    const std::string text = docs + "/" + fablorin::insertText::textFile("qm_r_b01", 4);
    std::filesystem::create_directories(std::filesystem::path(text).parent_path());
    std::ofstream(text) << textFile();

    engine::RuntimeOptions o;
    o.headless = true;
    o.documentsDir = docs;
    o.resourceDir = FABLORIN_RESOURCE_DIR;
    engine::Runtime rt(o);
    fablorin::Hub hub(rt);
    fablorin::PageScenes::install(hub);
    fablorin::installPageFrame(hub);
    fablorin::insertText::install(hub);
    fablorin::insertTextSet::module()->prepare(hub);
    fablorin::soundBasket::module()->prepare(hub);
    hub.holdBtn();
    fablorin::openBook(hub, 1);

    medianEntry(hub, rt, text);  // warm the picture and font caches
    const double withText = medianEntry(hub, rt, text);
    std::filesystem::remove(text);
    const double without = medianEntry(hub, rt, text);
    std::printf("pageText_bench : entering book 1, page 4: %.2f ms with its text, %.2f ms without; ratio %.2f\n",
                withText, without, withText / without);
    std::filesystem::remove_all(docs);
    return 0;
}
