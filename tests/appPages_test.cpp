// The app entered page by page: the driver's page step in process, and the
// binary started on a documents folder with placeholder pictures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "appSteps.h"
#include "platform/Driver.h"
#include "support/page_app.h"

using testsupport::PageApp;
using testsupport::Picture;
using testsupport::Rgba;

class PageStep : public ::testing::Test, public PageApp {
protected:
    void TearDown() override { rt().scenes().removeAll(); }
};

TEST_F(PageStep, EntersThePageAfreshAndTheDumpNamesTheScene) {
    engine::Driver driver(rt());
    fablorin::addAppSteps(driver, hub);
    const std::string dump = docs() + "/tree.txt";
    ASSERT_TRUE(driver.run("page 4; page 4; dump " + dump));
    EXPECT_EQ(current(), "page_4");
    const std::string tree = testsupport::readFile(dump);
    EXPECT_NE(tree.find("scene page_4 group name=sceneGroup_4"), std::string::npos) << tree;
    EXPECT_NE(tree.find("  image name=frame_1 x=641 y=119 w=846 h=138 a=0.50"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("scene page_4", tree.find("scene page_4") + 1), std::string::npos);  // one view: built anew
    for (const char* bad : {"page 0", "page 856", "page", "page four", "page 4 5"})
        EXPECT_FALSE(driver.run(bad)) << bad;
}

namespace {

// Frame colour at 128/255 over the page picture.
Rgba over(Rgba top, Rgba under, double a) {
    auto mix = [a](int t, int u) { return static_cast<int>(t * a + u * (1 - a) + 0.5); };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

}  // namespace

TEST(AppPages, TheBinaryShowsTheHomePageAndEntersBookOnesPagesWithTheirPictures) {
    testsupport::TempDir docs;
    testsupport::writeFile(docs.file("startJsonCheck.txt"), "1");
    testsupport::writeFile(docs.file("jsonDataFile.json"), R"({"page_1":"","dataDownloaded":1})");
    testsupport::writePagePictures(docs.path(), {1, 4, 18});
    const std::string steps = "wait 200; shot " + docs.file("p1.png") + "; page 4; wait 100; shot " +
                              docs.file("p4.png") + "; page 18; wait 100; shot " + docs.file("p18.png") +
                              "; dump " + docs.file("tree18.txt");
    const std::string command = std::string(FABLORIN_BINARY) + " --headless --documents " + docs.path() +
                                " --steps \"" + steps + "\" > " + docs.file("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(docs.file("out.txt"));
    const std::string out = testsupport::readFile(docs.file("out.txt"));
    EXPECT_NE(out.find("code _ 1 is loaded"), std::string::npos) << out;
    EXPECT_NE(out.find("code _ 4 is loaded"), std::string::npos);
    EXPECT_NE(out.find("code _ 18 is loaded"), std::string::npos);
    EXPECT_EQ(out.find("image : missing"), std::string::npos) << out;

    const Rgba blue = testsupport::placeholderColour("pageIn");
    const Rgba white{255, 255, 255, 255}, red = testsupport::placeholderColour("items_01_01");  // covers too
    const Rgba green = testsupport::placeholderColour("items_02_01");
    const Rgba frameOverBlue = over(testsupport::placeholderColour("frame_1"), blue, 128.0 / 255);

    Picture home(docs.file("p1.png"));
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(home.width(), 1280);
    EXPECT_TRUE(home.at(640, 120).near(blue, 4)) << home.at(640, 120);
    EXPECT_TRUE(home.at(267, 460).near(red, 4)) << home.at(267, 460);  // the covers on shelf 1's slots
    EXPECT_TRUE(home.at(1014, 460).near(red, 4)) << home.at(1014, 460);
    EXPECT_TRUE(home.at(1087, 616).near(white, 4)) << home.at(1087, 616);  // the right arrow

    Picture p4(docs.file("p4.png"));
    ASSERT_TRUE(p4.ok());
    EXPECT_TRUE(p4.at(641, 119).near(frameOverBlue, 6)) << p4.at(641, 119) << " wanted " << frameOverBlue;
    EXPECT_TRUE(p4.at(640, 265).near(frameOverBlue, 6)) << p4.at(640, 265);
    EXPECT_TRUE(p4.at(640, 600).near(blue, 4)) << p4.at(640, 600);
    EXPECT_TRUE(p4.at(200, 119).near(blue, 4)) << p4.at(200, 119);  // left of frame_1 (x 218 to 1064)

    Picture p18(docs.file("p18.png"));
    ASSERT_TRUE(p18.ok());
    EXPECT_TRUE(p18.at(402, 228).near(red, 4)) << p18.at(402, 228);
    EXPECT_TRUE(p18.at(529, 178).near(green, 4)) << p18.at(529, 178);
    EXPECT_TRUE(p18.at(867, 755).near(frameOverBlue, 6)) << p18.at(867, 755);
    EXPECT_TRUE(p18.at(1200, 780).near(blue, 4)) << p18.at(1200, 780);

    const std::string tree = testsupport::readFile(docs.file("tree18.txt"));
    EXPECT_NE(tree.find("scene page_18 group name=sceneGroup_18"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("scene page_4"), std::string::npos);
    EXPECT_EQ(tree.find("scene page_1 "), std::string::npos);
}

TEST(AppPages, TheTestBenchIsReachedByItsSceneName) {
    testsupport::TempDir docs;
    const std::string command = std::string(FABLORIN_BINARY) + " --headless --documents " + docs.path() +
                                " --scene board --steps \"wait 100; dump " + docs.file("tree.txt") + "\" > " +
                                docs.file("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(docs.file("out.txt"));
    const std::string tree = testsupport::readFile(docs.file("tree.txt"));
    EXPECT_NE(tree.find("scene board group name=board"), std::string::npos) << tree;
    EXPECT_NE(tree.find("text=\"board is ready.\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("rect name=button_5 x=200 y=640 w=300 h=100"), std::string::npos) << tree;
}
