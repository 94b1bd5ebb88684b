// The app entered page by page: the driver's page step in process, and the
// binary started on a documents folder with placeholder pictures.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>

#include "appSteps.h"
#include "platform/Driver.h"
#include "support/page_app.h"

using testsupport::PageApp;
using testsupport::Picture;
using testsupport::Rgba;

// PageApp supplies the runtime and hub, made anew for each test, so the start values of the
// reading fields are untouched when a test begins.
class PageStep : public ::testing::Test, public PageApp {
protected:
    // Runs before the fixture is destroyed, so the scenes are taken down while the hub and runtime
    // they use still exist.
    void TearDown() override { rt().scenes().removeAll(); }
};

TEST_F(PageStep, EntersThePageAfreshAndTheDumpNamesTheScene) {
    engine::Driver driver(rt());
    // Adds the app's own steps, such as page and tilt, to this driver; it has to come before the
    // first run that uses them.
    fablorin::addAppSteps(driver, hub);
    const std::string dump = docs() + "/tree.txt";
    // Page 4 is entered twice on purpose: a second entry that kept the old view would leave two
    // page_4 scenes in the dump.
    ASSERT_TRUE(driver.run("page 4; page 4; dump " + dump));
    EXPECT_EQ(current(), "page_4");
    // The page's book is open, as the shelf would have opened it.
    EXPECT_EQ(hub.reading.shelveNum, 1);
    EXPECT_EQ(hub.reading.pageGap, 1);
    EXPECT_EQ(hub.reading.allPage, 19);
    EXPECT_EQ(hub.reading.findBookNum_1, 4);  // book 1 stands on shelf 4, slot 4
    EXPECT_EQ(hub.reading.findBookNum_2, 4);
    EXPECT_EQ(hub.reading.jumpPage, 2);
    const std::string tree = testsupport::readFile(dump);
    EXPECT_NE(tree.find("scene page_4 group name=sceneGroup_4"), std::string::npos) << tree;
    EXPECT_NE(tree.find("  image name=frame_1 x=641 y=119 w=846 h=138 a=0.50"), std::string::npos) << tree;
    // The inner find gives the first match and the outer one starts a character past it, so npos
    // means the scene is listed exactly once.
    EXPECT_EQ(tree.find("scene page_4", tree.find("scene page_4") + 1), std::string::npos);  // one view: built anew
    // Page 20 belongs to the next book, so the step has to replace every open-book field that page
    // 4 left behind.
    ASSERT_TRUE(driver.run("page 20"));
    EXPECT_EQ(hub.reading.shelveNum, 2);
    EXPECT_EQ(hub.reading.bookGap, "qm_r_b02/");
    EXPECT_EQ(hub.reading.pageGap, 19);
    EXPECT_EQ(hub.reading.findBookNum_2, 2);
    // In turn: below the range, above it, no number, a word for a number, and one argument too
    // many.
    for (const char* bad : {"page 0", "page 856", "page", "page four", "page 4 5"})
        EXPECT_FALSE(driver.run(bad)) << bad;
}

TEST_F(PageStep, TiltSetsTheGravityWithinItsRange) {
    engine::Driver driver(rt());
    fablorin::addAppSteps(driver, hub);
    // The y value sits right on the lower limit, so the range has to include its ends.
    ASSERT_TRUE(driver.run("tilt 0.25 -1"));
    EXPECT_FLOAT_EQ(hub.app.xGravity, 0.25f);
    EXPECT_FLOAT_EQ(hub.app.yGravity, -1);
    // In turn: out of range, one value missing, words, not a number, and a number with a letter
    // after it. NaN needs its own case because every ordered comparison with it is false, so a
    // plain "below or above" check would let it through.
    for (const char* bad : {"tilt 2 0", "tilt 0", "tilt a b", "tilt nan 0", "tilt 0.5x 0"})
        EXPECT_FALSE(driver.run(bad)) << bad;
    // Still the value of the accepted step: a refused tilt must not store the x it has already
    // read.
    EXPECT_FLOAT_EQ(hub.app.xGravity, 0.25f);
}


TEST_F(PageStep, APageOfTheBookTheStartValuesSpanOpensThatBookToo) {
    // At start the open-book fields span book 2's pages but name book 1.
    engine::Driver driver(rt());
    fablorin::addAppSteps(driver, hub);
    // Page 25 lies inside the span the fields already hold. A step that compared only page numbers
    // would take the book for open and leave shelveNum at 1.
    ASSERT_TRUE(driver.run("page 25"));
    EXPECT_EQ(hub.reading.shelveNum, 2);
    EXPECT_EQ(hub.reading.bookGap, "qm_r_b02/");
    EXPECT_EQ(hub.reading.findBookNum_1, 4);
    EXPECT_EQ(hub.reading.findBookNum_2, 2);
}

TEST(AppPages, TheBinaryShowsTheHomePageAndEntersBookOnesPagesWithTheirPictures) {
    testsupport::TempDir docs;
    testsupport::writeFile(docs.file("startJsonCheck.txt"), "1");
    testsupport::writeFile(docs.file("jsonDataFile.json"), R"({"page_1":"","dataDownloaded":1})");
    // The pages shown and their neighbours, whose pictures the page turn shows.
    testsupport::writePagePictures(docs.path(), {1, 3, 4, 17, 18});
    // The folder has to be complete before the binary starts, since it runs as a separate process
    // and the test can't add to it between steps.
    testsupport::writeFirstContent(docs.path());
    std::filesystem::create_directories(docs.file("imgAdd"));
    for (const char* name : {"imgAdd/mask.png", "imgAdd/shadow_reverse.png"})
        testsupport::makePng(docs.file(name), 8, 8, [](int, int) { return Rgba{255, 255, 255, 255}; });
    // The book-opening cover opens over the home page in 1300 ms.
    const std::string steps = "wait 1500; shot " + docs.file("p1.png") + "; page 4; wait 300; shot " +
                              docs.file("p4.png") + "; dump " + docs.file("tree4.txt") + "; page 18; wait 300; shot " +
                              docs.file("p18.png") + "; dump " + docs.file("tree18.txt");
    // The steps go in double quotes because the shell would otherwise end the command at their
    // first semicolon. Both output streams land in out.txt, which is searched for the log lines
    // below.
    const std::string command = std::string(FABLORIN_BINARY) + " --headless --documents " + docs.path() +
                                " --steps \"" + steps + "\" > " + docs.file("out.txt") + " 2>&1";
    // A nonzero status ends the test here, with the binary's own output as the message, before the
    // missing shots and dumps cause confusing failures.
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(docs.file("out.txt"));
    const std::string out = testsupport::readFile(docs.file("out.txt"));
    EXPECT_NE(out.find("code _ 1 is loaded"), std::string::npos) << out;
    EXPECT_NE(out.find("code _ 4 is loaded"), std::string::npos);
    EXPECT_NE(out.find("code _ 18 is loaded"), std::string::npos);
    // The pages' pictures are all there (the overlay's content pictures are not in this folder).
    EXPECT_EQ(out.find("image : missing " + docs.file("images")), std::string::npos) << out;

    // The page frame lays each page's full picture over the rest of its layout
    // until the page's own steps (shelf, page text, retell) take their objects.
    const Rgba blue = testsupport::placeholderColour("pageIn");
    for (const char* shot : {"p1.png", "p4.png", "p18.png"}) {
        Picture p(docs.file(shot));
        // A missing or unreadable shot stops the test before its pixels are read.
        ASSERT_TRUE(p.ok()) << shot;
        ASSERT_EQ(p.width(), 1280);
        // Points near the top, two opposite corners and the middle, so a full picture that is
        // shifted or too small shows up; each may differ from the placeholder colour by 4.
        for (auto [x, y] : {std::pair{640, 120}, {20, 20}, {1260, 780}, {640, 600}})
            EXPECT_TRUE(p.at(x, y).near(blue, 4)) << shot << " " << x << "," << y << " " << p.at(x, y);
    }

    const std::string tree4 = testsupport::readFile(docs.file("tree4.txt"));
    EXPECT_NE(tree4.find("scene page_4 group name=sceneGroup_4"), std::string::npos) << tree4;
    EXPECT_NE(tree4.find("image name=frame_1 x=641 y=119 w=846 h=138 a=0.50"), std::string::npos) << tree4;
    // Full size, centred and opaque: this is why the shots above show one colour everywhere.
    EXPECT_NE(tree4.find("image name=pageIn x=640 y=400 w=1280 h=800 a=1 color=1,1,1,1 file=p4_pagein.png"), std::string::npos);

    const std::string tree = testsupport::readFile(docs.file("tree18.txt"));
    EXPECT_NE(tree.find("scene page_18 group name=sceneGroup_18"), std::string::npos) << tree;
    EXPECT_NE(tree.find("file=p18_items_01_01.png"), std::string::npos) << tree;
    // Entering page 18 must have removed the pages visited before it.
    EXPECT_EQ(tree.find("scene page_4"), std::string::npos);
    // The space after page_1 matters: without it the search would also match "scene page_18",
    // which is rightly in the dump.
    EXPECT_EQ(tree.find("scene page_1 "), std::string::npos);
}

TEST(AppPages, TheTestBenchIsReachedByItsSceneName) {
    testsupport::TempDir docs;
    // The documents folder is left empty here, so the bench has to come up without any content or
    // pictures.
    const std::string command = std::string(FABLORIN_BINARY) + " --headless --documents " + docs.path() +
                                " --scene board --steps \"wait 100; dump " + docs.file("tree.txt") + "\" > " +
                                docs.file("out.txt") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::readFile(docs.file("out.txt"));
    const std::string tree = testsupport::readFile(docs.file("tree.txt"));
    EXPECT_NE(tree.find("scene board group name=board"), std::string::npos) << tree;
    EXPECT_NE(tree.find("text=\"board is ready.\""), std::string::npos) << tree;
    // Button 5 is looked up with its place and size, so a change to the bench's layout fails here
    // too.
    EXPECT_NE(tree.find("rect name=button_5 x=200 y=640 w=300 h=100"), std::string::npos) << tree;
}
