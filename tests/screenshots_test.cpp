// Screenshots of the home page, pages 4 and 18 and frames in the middle of
// page turns both ways, taken by the binary on patterned pictures, against reference
// shots in tests/fixtures/screens/. The drawing may change how it gets there
// (what it skips, how it clips), never what is on the screen.
//
// After an intended change of the picture, FABLORIN_WRITE_SCREENS=1 writes
// the references anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scenes/PageLayout.h"
#include "support/pixels.h"

using testsupport::Picture;
using testsupport::Rgba;

namespace {

const std::string kReferences = std::string(FABLORIN_TEST_FIXTURES) + "/screens";

Rgba colourOf(const std::string& name) {
    if (name == "pageIn") return {40, 90, 200, 255};
    if (name.rfind("frame_", 0) == 0) return {250, 220, 30, 255};
    if (name.rfind("items_01_", 0) == 0) return {220, 40, 40, 255};
    return {230, 230, 230, 255};
}

// Blocks of the colour and a darker shade; pictures other than the page's
// full picture have a transparent corner and a half-transparent band.
void writePicture(const std::string& path, const std::string& name, int page) {
    const Rgba c = colourOf(name);
    const bool full = name == "pageIn";
    testsupport::makePng(path, 320, 200, [&](int x, int y) {
        Rgba p = c;
        if (((x / 40) + (y / 40) + page) % 2 == 0) p = {c.r * 2 / 3, c.g * 2 / 3, c.b * 2 / 3, 255};
        if (!full && x < 80 && y < 50) p.a = 0;
        if (!full && y >= 150) p.a = 128;
        return p;
    });
}

void writeDocuments(const std::string& docs) {
    namespace fs = std::filesystem;
    testsupport::writeFile(docs + "/startJsonCheck.txt", "1");
    testsupport::writeFile(docs + "/jsonDataFile.json", R"({"page_1":"","dataDownloaded":1})");
    fs::create_directories(docs + "/images");
    fs::create_directories(docs + "/imgAdd");
    for (int page : {1, 3, 4, 17, 18})
        for (const auto& e : fablorin::pageLayouts::forPage(page).entries) writePicture(docs + "/images/" + e.file, e.name, page);
    // The reveal mask as content has it: a screen-wide window in a 4 px black border.
    testsupport::makePng(docs + "/imgAdd/mask.png", 1288, 808, [](int x, int y) {
        const bool in = x >= 4 && y >= 4 && x < 1284 && y < 804;
        return in ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    testsupport::makePng(docs + "/imgAdd/shadow_reverse.png", 50, 800,
                         [](int x, int) { return Rgba{0, 0, 0, 40 + x * 4}; });
    testsupport::writeFirstContent(docs);
}

int worstChannel(const Rgba& a, const Rgba& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace

TEST(Screenshots, HomeAndPagesMatchTheirReferencesWithinOnePerChannel) {
    testsupport::TempDir docs;
    writeDocuments(docs.path());
    // Page 4 entered as the shelf opens it; page 17 likewise, then a swipe on to 18
    // and one back to 17, each caught in the middle of its turn. Shots wait out the
    // book-opening cover (1300 ms) the overlay lays over each opening.
    const std::vector<std::string> shots = {"home", "page4", "turn18", "page18", "turn17"};
    const std::string steps = "wait 1500; shot " + docs.file("home.png") + "; page 4; wait 1500; shot " +
                              docs.file("page4.png") + "; page 17; wait 1500; drag 900 400 300 400 200; wait 50; shot " +
                              docs.file("turn18.png") + "; wait 1500; shot " + docs.file("page18.png") +
                              "; drag 300 400 900 400 200; wait 50; shot " + docs.file("turn17.png");
    const std::string command = std::string(FABLORIN_BINARY) + " --headless --documents " + docs.path() +
                                " --steps \"" + steps + "\" > " + docs.file("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(docs.file("out.txt"));

    if (std::getenv("FABLORIN_WRITE_SCREENS")) {
        std::filesystem::create_directories(kReferences);
        for (const auto& s : shots)
            std::filesystem::copy_file(docs.file(s + ".png"), kReferences + "/" + s + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "references written to " << kReferences;
    }
    for (const auto& s : shots) {
        Picture got(docs.file(s + ".png")), want(kReferences + "/" + s + ".png");
        ASSERT_TRUE(got.ok() && want.ok()) << s;
        ASSERT_EQ(got.width(), want.width()) << s;
        ASSERT_EQ(got.height(), want.height()) << s;
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if (const int d = worstChannel(got.at(x, y), want.at(x, y)); d > worst) {
                    worst = d;
                    worstX = x;
                    worstY = y;
                }
        EXPECT_LE(worst, 1) << s << " differs most at " << worstX << "," << worstY << ": " << got.at(worstX, worstY)
                            << " against " << want.at(worstX, worstY);
    }
}
