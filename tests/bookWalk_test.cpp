// Every one of the 853 book pages entered by the binary, headless, on a
// documents folder that holds a placeholder picture for every layout entry:
// each page builds, none misses a picture, a layout entry or a retell item,
// and every retell page stacks its R pictures and R - 1 arrows in its text layer.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kelpmorBase/page/retellRows.h"
#include "kelpmorBase/page/retellTheStory.h"
#include "support/page_pictures.h"
#include "support/test_support.h"

namespace {

constexpr std::array<int, 40> kPagesPerBook = {18, 16, 16, 17, 13, 17, 17, 24, 11, 26, 18, 26, 17, 18,
                                               14, 14, 16, 16, 17, 18, 24, 25, 23, 21, 28, 26, 27, 32,
                                               32, 31, 27, 26, 30, 30, 33, 31, 15, 14, 15, 14};

int lastPageOf(int book) {
    int gap = 1;
    for (int b = 0; b < book; ++b) gap += kPagesPerBook[static_cast<std::size_t>(b)];
    return gap;
}

std::size_t indentOf(const std::string& line) { return line.find_first_not_of(' '); }

// Names of the objects directly in the page's top layer group "g_5", in stacking order.
std::vector<std::string> textLayer(const std::string& tree) {
    std::istringstream in(tree);
    std::string line;
    std::size_t depth = std::string::npos;
    std::vector<std::string> names;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (depth == std::string::npos) {
            if (line.find("group name=g_5 ") != std::string::npos) depth = indentOf(line);
            continue;
        }
        if (indentOf(line) <= depth) break;
        if (indentOf(line) != depth + 2) continue;
        const auto at = line.find("name=");
        if (at != std::string::npos) names.push_back(line.substr(at + 5, line.find(' ', at) - at - 5));
    }
    return names;
}

}  // namespace

TEST(BookWalk, EveryBookPageEntersWithAllItsPicturesAndEveryRetellPageStacksItsRows) {
    testsupport::TempDir docs;
    testsupport::writeFile(docs.file("startJsonCheck.txt"), "1");
    testsupport::writeFile(docs.file("jsonDataFile.json"), R"({"page_1":"","dataDownloaded":1})");
    std::vector<int> pages;
    for (int page = 1; page <= 855; ++page) pages.push_back(page);
    testsupport::writePagePictures(docs.path(), pages);
    testsupport::writeFirstContent(docs.path());
    std::filesystem::create_directories(docs.file("imgAdd"));
    for (const char* name : {"imgAdd/mask.png", "imgAdd/shadow_reverse.png", "imgAdd/shadow.png"})
        testsupport::makePng(docs.file(name), 8, 8, [](int, int) { return testsupport::Rgba{255, 255, 255, 255}; });

    std::string steps = "wait 100";
    for (int b = 1; b <= 40; ++b)
        for (int page = lastPageOf(b - 1) + 1; page <= lastPageOf(b); ++page) {
            steps += "; page " + std::to_string(page) + "; wait 50";
            if (page == lastPageOf(b) - 1) steps += "; dump " + docs.file("retell_" + std::to_string(page) + ".txt");
        }
    const std::string command = std::string(FABLORIN_BINARY) + " --headless --documents " + docs.path() +
                                " --steps \"" + steps + "\" > " + docs.file("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(docs.file("out.txt")).substr(0, 4000);
    const std::string out = testsupport::readFile(docs.file("out.txt"));

    for (int page = 2; page <= 854; ++page)
        EXPECT_NE(out.find("code _ " + std::to_string(page) + " is loaded\n"), std::string::npos) << "page " << page;
    // Every page picture is there (the overlay's control pictures are not in this folder).
    const std::string missingPicture = "image : missing " + docs.file("images");
    for (const std::string bad : {missingPicture.c_str(), "PageLayout : ", "retellTheStory_move : no items_", "no textBox group", "no pageIn on page", "no page script",
                            "no page scene"}) {
        const auto at = out.find(bad);
        EXPECT_EQ(at, std::string::npos) << out.substr(at == std::string::npos ? 0 : at, 200);
    }

    for (int b = 1; b <= 40; ++b) {
        const int page = lastPageOf(b) - 1;
        const int rows = static_cast<int>(fablorin::retellRows(b).size());
        // Picture 1, then each further picture followed by the arrow that leads to it.
        std::vector<std::string> want = {"items_01_01"};
        for (int i = 2; i <= rows; ++i) {
            want.push_back("items_01_" + fablorin::twoDigits(i));
            want.push_back("items_02_" + fablorin::twoDigits(i - 1));
        }
        const std::string tree = testsupport::readFile(docs.file("retell_" + std::to_string(page) + ".txt"));
        std::vector<std::string> items;
        for (const auto& name : textLayer(tree))
            if (name.rfind("items_", 0) == 0) items.push_back(name);
        EXPECT_EQ(items, want) << "book " << b << " retell page " << page;
        for (const auto& name : want)
            EXPECT_NE(tree.find("name=" + name + " "), std::string::npos) << page << " " << name;
        EXPECT_NE(tree.find("file=p" + std::to_string(page) + "_items_01_" + fablorin::twoDigits(rows) + ".png"),
                  std::string::npos)
            << page;
    }
}
