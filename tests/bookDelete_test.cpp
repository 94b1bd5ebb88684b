// Deleting a book's content in a temporary documents folder: the question,
// the deleting and done messages on the clock, what goes and what stays.
#include <gtest/gtest.h>

#include <filesystem>

#include "kelpmorBase/shell/appLeave.h"
#include "kelpmorBase/content/bookDelete.h"
#include "support/frame_fakes.h"

using testsupport::FrameApp;
namespace fs = std::filesystem;

namespace {

// Runs a deletion from question to final message with real files in the documents folder. The
// usual path is to install files, open a book, call delete_ask, answer the popup and let the
// runtime's clock go on: the pass over the files comes 500 ms after OK, and the closing message
// 500 ms after that. Several tests look at the state between these moments, or change the open
// book there, so the order of their steps and the length of their waits matter.
struct Delete : ::testing::Test {
    FrameApp a;
    fablorin::Hub& hub = a.hub;
    int refreshed = 0;
    std::vector<std::string> kept;  // files that must survive every pass

    // The counter takes the place of check_source, which a pass calls once together with the
    // delete_done message, and not at all when the marker cannot be removed.
    void SetUp() override { hub.ops.check_source = [this] { ++refreshed; }; }
    bool has(const std::string& name) const { return fs::exists(a.docs(name)); }
    void file(const std::string& name) { testsupport::writeFile(a.docs(name), "x"); }

    // Book 35 (33 pages, 733 to 765): clips of every page and sentence up
    // to 16 in two languages, a subfolder, pictures of every page.
    void installBook35() {
        // Clips number the pages within the book, 1 to 33, while pictures use the numbers 733 to
        // 765. That makes 33 * 16 * 2 = 1056 clips.
        for (int k = 1; k <= 33; ++k)
            for (int n = 1; n <= 16; ++n)
                for (const char* lan : {"en", "ko"})
                    file("effect/qm_r_b35/p" + std::to_string(k) + "_" + lan + "_" + std::to_string(n) + ".mp3");
        file("effect/qm_r_b35/extra/sound.mp3");
        for (int N = 733; N <= 765; ++N) file("images/p" + std::to_string(N) + "_pagein.png");
        file("images/p764_items_01_12.png");
        file("images/p750_layer_4.png");
    }
    void installNeighbours() {
        // Near misses for the name rule: 732 and 766 lie just outside the range, p7330 and p73
        // share digits with 733, one p750 file is no png and another has no underscore after the
        // number.
        kept = {"images/p732_pagein.png", "images/p766_pagein.png", "images/p7330_pagein.png",
                "images/p73_pagein.png",  "images/p750_pagein.jpg", "images/p750.png",
                "35_1.wav",               "35_5.wav",               "effect/qm_r_b34/p3_en_1.mp3",
                "effect/qm_r_b36/p3_en_1.mp3", "effect/pageTurn.mp3", "imgAdd/mask.png"};
        for (const auto& k : kept) file(k);
    }
    int remaining35() const {
        // A full installBook35 counts 1056 clips, 1 sound in the subfolder and 35 pictures, 1092
        // in all. The clip folder is tested first because iterating a folder that is not there
        // throws; the images folder has to exist.
        int n = 0;
        if (fs::exists(a.docs("effect/qm_r_b35")))
            for (const auto& e : fs::recursive_directory_iterator(a.docs("effect/qm_r_b35"))) n += e.is_regular_file();
        for (const auto& e : fs::directory_iterator(a.docs("images"))) {
            const std::string f = e.path().filename().string();
            for (int N = 733; N <= 765; ++N)
                if (f.rfind("p" + std::to_string(N) + "_", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".png") ++n;
        }
        return n;
    }
    void expectKept() {
        for (const auto& k : kept) EXPECT_TRUE(has(k)) << k;
    }
};

TEST_F(Delete, OkRemovesAThirtyThreePageBooksClipsAndPicturesOnTheClockAndKeepsTheRest) {
    installBook35();
    installNeighbours();
    a.openBook(35);
    fablorin::delete_ask(hub);
    EXPECT_EQ(a.pop().style, "delete_ask");
    EXPECT_EQ(a.pop().form, "show");

    // The 500 ms run from the OK press. The loop below stops on the last frame that still falls
    // short of them, so the very next frame has to run the pass.
    const double t0 = a.rt().now();
    a.pop().pressOk();
    EXPECT_EQ(a.pop().style, "delete_ing");
    EXPECT_EQ(a.pop().form, "say");
    EXPECT_EQ(hub.content.delete_status, fablorin::ContentState::DeleteStatus::Ing);
    while (a.rt().now() + engine::Runtime::kFrameMs < t0 + 500) a.rt().frame();
    EXPECT_TRUE(has("effect/qm_r_b35/p3_en_1.mp3"));

    engine::LogCapture log;
    a.rt().frame();  // the pass
    EXPECT_FALSE(has("effect/qm_r_b35/p3_en_1.mp3"));
    EXPECT_EQ(remaining35(), 0);
    EXPECT_FALSE(has("effect/qm_r_b35"));
    EXPECT_TRUE(log.contains("removed effect/qm_r_b35/p33_ko_16.mp3"));
    EXPECT_TRUE(log.contains("removed images/p750_layer_4.png"));
    // The marker goes first, so the book counts as not installed from the start of the pass.
    auto first = std::find_if(log.lines().begin(), log.lines().end(),
                              [](const std::string& l) { return l.find("removed") != std::string::npos; });
    ASSERT_NE(first, log.lines().end());
    EXPECT_NE(first->find("effect/qm_r_b35/p3_en_1.mp3"), std::string::npos);
    expectKept();
    EXPECT_EQ(a.pop().style, "delete_ing");
    // The files are gone but the reader is still shown delete_ing: the refresh waits for the done
    // message.
    EXPECT_EQ(refreshed, 0);

    const double t1 = a.rt().now();
    while (a.rt().now() + engine::Runtime::kFrameMs < t1 + 500) a.rt().frame();
    EXPECT_EQ(a.pop().style, "delete_ing");
    a.rt().frame();
    EXPECT_EQ(a.pop().style, "delete_done");
    EXPECT_EQ(a.pop().form, "say_ok");
    EXPECT_EQ(hub.content.delete_status, fablorin::ContentState::DeleteStatus::Done);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(Delete, CancelOrTheBackKeyOnTheQuestionDeletesNothing) {
    installBook35();
    a.openBook(35);
    fablorin::delete_ask(hub);
    a.pop().pressCancel();
    EXPECT_FALSE(a.pop().open);
    // Longer than the 500 + 500 ms of a deletion, so a pass wrongly scheduled by Cancel would have
    // shown itself.
    a.rt().advance(2000);
    fablorin::delete_ask(hub);
    fablorin::onKeyEvent(hub, {"back", engine::KeyEvent::Phase::Up});
    EXPECT_FALSE(a.pop().open);
    a.rt().advance(2000);
    EXPECT_EQ(remaining35(), 33 * 16 * 2 + 1 + 33 + 2);
    EXPECT_EQ(hub.content.delete_status, fablorin::ContentState::DeleteStatus::Wait);
    EXPECT_EQ(refreshed, 0);
}

TEST_F(Delete, TheBookIsTheOneOpenWhenTheReaderConfirms) {
    installBook35();
    file("effect/qm_r_b01/p3_en_1.mp3");
    file("images/p5_pagein.png");
    a.openBook(1);
    fablorin::delete_ask(hub);
    a.openBook(35);  // the open book changes while the question is up
    // This press fixes the book: 35 is open now, though 1 was open at the question and is again
    // before the pass. 600 ms is enough for the pass but not for the done message.
    a.pop().pressOk();
    a.openBook(1);  // and again before the pass
    a.rt().advance(600);
    EXPECT_EQ(remaining35(), 0);
    EXPECT_TRUE(has("effect/qm_r_b01/p3_en_1.mp3"));
    EXPECT_TRUE(has("images/p5_pagein.png"));
}

TEST_F(Delete, ANewQuestionCancelsAPassNotYetStarted) {
    installBook35();
    a.openBook(35);
    fablorin::delete_ask(hub);
    a.pop().pressOk();
    a.rt().advance(200);
    // At 200 ms the pass is still 300 ms away. The new question, here answered with Cancel, drops
    // it, so the marker is still there after 2000 ms.
    fablorin::delete_ask(hub);
    a.pop().pressCancel();
    a.rt().advance(2000);
    EXPECT_TRUE(has("effect/qm_r_b35/p3_en_1.mp3"));
    EXPECT_EQ(refreshed, 0);
}

TEST_F(Delete, ClosingTheDeletingMessageWithTheBackKeyDoesNotStopThePass) {
    installBook35();
    a.openBook(35);
    fablorin::delete_ask(hub);
    a.pop().pressOk();
    // Unlike the question, this message offers nothing to cancel: the back key only closes it, and
    // the pass and the delete_done message still come, the latter opening the popup again.
    fablorin::onKeyEvent(hub, {"back", engine::KeyEvent::Phase::Up});
    EXPECT_FALSE(a.pop().open);
    a.rt().advance(1100);
    EXPECT_EQ(remaining35(), 0);
    EXPECT_EQ(a.pop().style, "delete_done");
    EXPECT_TRUE(a.pop().open);
}

TEST_F(Delete, ABookWithoutContentGetsTheNothingToDeleteMessageAndNoFileIsTouched) {
    installNeighbours();
    a.openBook(35);
    // delete_not sets the status to Done at once, with no deleting message and no wait before it.
    fablorin::delete_not(hub);
    EXPECT_EQ(a.pop().style, "delete_not");
    EXPECT_EQ(a.pop().form, "say_ok");
    EXPECT_EQ(hub.content.delete_status, fablorin::ContentState::DeleteStatus::Done);
    a.rt().advance(2000);
    expectKept();
    a.pop().pressOk();
    EXPECT_FALSE(a.pop().open);
}

TEST_F(Delete, ALevelOneBooksListedPicturesAllGoAndMissingOnesOnlyPrintALine) {
    const auto list = fablorin::bookImageList(hub);
    const auto& names = list.at("qm_r_0_1_b37");
    ASSERT_EQ(names.size(), 31u);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (i != 20) file("images/" + names[i] + ".png");  // one of them is missing
    file("effect/qm_r_0_1_b37/p3_en_1.mp3");
    file("effect/qm_r_0_1_b37/p14_en_2.mp3");
    a.openBook(37);
    fablorin::delete_ask(hub);
    a.pop().pressOk();
    engine::LogCapture log;
    a.rt().advance(1100);
    for (const auto& n : names) EXPECT_FALSE(has("images/" + n + ".png")) << n;
    EXPECT_FALSE(has("effect/qm_r_0_1_b37"));
    // A missing picture gets its line in the log, but the pass goes on and still ends in
    // delete_done; a marker that cannot be removed ends in delete_fail instead.
    EXPECT_TRUE(log.contains("cannot remove images/" + names[20] + ".png"));
    EXPECT_EQ(a.pop().style, "delete_done");
}

TEST(BookImageList, LevelOneBooksNameEveryPageAndTheirRetellPictures) {
    testsupport::FrameApp a;
    const auto list = fablorin::bookImageList(a.hub);
    EXPECT_EQ(list.size(), 40u);
    struct Case {
        const char* id;
        std::size_t names;
        int first, retell, row1;
    };
    for (const Case& c : {Case{"qm_r_0_1_b37", 31, 797, 810, 7}, Case{"qm_r_0_2_b38", 28, 812, 824, 6},
                          Case{"qm_r_0_3_b39", 35, 826, 839, 9}, Case{"qm_r_0_4_b40", 30, 841, 853, 7}}) {
        SCOPED_TRACE(c.id);
        const auto& names = list.at(c.id);
        EXPECT_EQ(names.size(), c.names);
        EXPECT_EQ(names.front(), "p" + std::to_string(c.first) + "_pagein");
        const std::string r = "p" + std::to_string(c.retell) + "_";
        auto at = std::find(names.begin(), names.end(), r + "frame_1");
        ASSERT_NE(at, names.end());
        // The retell page's block is three frames, row1 items in the first row, one fewer in the
        // second, and pagein. For book 37 that is 3 + 7 + 6 + 1 = 17 names, with items_01_07 at
        // index 9 and items_02_01 at 10. The copy reads that far without a bounds check, so the
        // list has to hold the whole block from frame_1 on.
        std::vector<std::string> page(at, at + 3 + c.row1 + (c.row1 - 1) + 1);
        EXPECT_EQ(page[2], r + "frame_3");
        EXPECT_EQ(page[3], r + "items_01_01");
        EXPECT_EQ(page[2 + c.row1], r + "items_01_0" + std::to_string(c.row1));
        EXPECT_EQ(page[3 + c.row1], r + "items_02_01");
        EXPECT_EQ(page.back(), r + "pagein");
        EXPECT_TRUE(std::is_sorted(page.begin(), page.end()));
    }
    // Two-digit numbers from ten rows on.
    const auto& b33 = list.at("qm_r_b33");
    EXPECT_NE(std::find(b33.begin(), b33.end(), "p701_items_01_12"), b33.end());
    EXPECT_NE(std::find(b33.begin(), b33.end(), "p701_items_02_11"), b33.end());
}

TEST(FileExists, LooksAmongTheResourcesUnlessToldAndNeedsAName) {
    testsupport::FrameApp a;
    const engine::Files& files = a.rt().files();
    testsupport::writeFile(a.docs("effect/x.mp3"), "x");
    // Without a folder argument the lookup goes to the resources, so the file just written to the
    // documents folder is not found until that folder is named.
    EXPECT_TRUE(fablorin::fileExists(files, "imgAdd/block/sceneBetween.png"));
    EXPECT_FALSE(fablorin::fileExists(files, "effect/x.mp3"));
    EXPECT_TRUE(fablorin::fileExists(files, "effect/x.mp3", engine::Folder::Documents));
    EXPECT_FALSE(fablorin::fileExists(files, "effect", engine::Folder::Documents));  // a folder does not open as a file
    engine::LogCapture log;
    EXPECT_FALSE(fablorin::fileExists(files, ""));
    EXPECT_TRUE(log.contains("fileName is missing"));
}

}  // namespace

// A link in a book's folder is removed itself, never what it points at: a file or a folder
// outside the documents folder, or nothing. A linked effect/ folder as a whole (content
// moved to another disk) still has the book's files in it removed.
TEST_F(Delete, LinksAreRemovedThemselvesNeverWhatTheyPointAt) {
    // Both folders lie outside the documents: outside holds what the links point at and must keep
    // its content, while otherDisk holds the content behind effect/ in the second round.
    testsupport::TempDir outside, otherDisk;
    testsupport::writeFile(outside.file("passwd"), "keep me");
    testsupport::writeFile(outside.file("folder/inside.mp3"), "keep me too");
    for (const bool linkedEffect : {false, true}) {
        SCOPED_TRACE(linkedEffect ? "effect/ is a link" : "effect/ is a folder");
        if (linkedEffect) {
            fs::remove_all(a.docs("effect"));
            fs::create_directory_symlink(otherDisk.path(), a.docs("effect"));
        }
        installBook35();
        fs::create_symlink(outside.file("passwd"), a.docs("effect/qm_r_b35/zz_link.mp3"));
        fs::create_directory_symlink(outside.file("folder"), a.docs("effect/qm_r_b35/zz_folder"));
        fs::create_symlink(outside.file("none"), a.docs("effect/qm_r_b35/zz_dangling.mp3"));
        // Named like a picture of page 750, so the pass picks it up by name and has to remove the
        // link, not passwd behind it.
        fs::create_symlink(outside.file("passwd"), a.docs("images/p750_linked.png"));
        a.openBook(35);
        fablorin::delete_ask(hub);
        a.pop().pressOk();
        engine::LogCapture log;
        a.rt().advance(1100);
        EXPECT_EQ(testsupport::readFile(outside.file("passwd")), "keep me");
        EXPECT_EQ(testsupport::readFile(outside.file("folder/inside.mp3")), "keep me too");
        // A .. in a printed path would mean that it had been worked out from a link's target
        // outside the documents folder.
        for (const auto& l : log.lines()) EXPECT_EQ(l.find(".."), std::string::npos) << l;
        EXPECT_TRUE(log.contains("removed effect/qm_r_b35/zz_link.mp3"));
        // symlink_status looks at the entry itself; exists() on the path alone would follow a link
        // and report a dangling one as gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(a.docs("effect/qm_r_b35"))));
        EXPECT_FALSE(fs::exists(fs::symlink_status(a.docs("images/p750_linked.png"))));
        EXPECT_EQ(remaining35(), 0);
        EXPECT_EQ(fs::is_symlink(a.docs("effect")), linkedEffect);
        EXPECT_EQ(a.pop().style, "delete_done");
        a.pop().pressOk();
    }
}

// A pass that cannot remove a file leaves the book either whole and installed (its marker
// cannot go: nothing goes, and the reader is told) or not installed (a later file fails:
// the marker is gone first, so the shelf offers the book for download again).
TEST_F(Delete, AFileThatCannotBeRemovedLeavesTheBookWholeOrNotInstalledNeverBetween) {
    const int whole = 33 * 16 * 2 + 1 + 33 + 2;
    // Where the failure falls decides the outcome: the marker p3_en_1.mp3 goes first, so its
    // failure stops the pass with all 1092 files in place, while the failure of a later picture
    // leaves just that one file behind and still ends in delete_done.
    const struct {
        const char* failing;
        bool markerStays;
        int remaining;
        const char* message;
    } cases[] = {
        {"effect/qm_r_b35/p3_en_1.mp3", true, whole, "delete_fail"},
        {"images/p750_layer_4.png", false, 1, "delete_done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        installBook35();
        installNeighbours();
        // Called on the class, not on this app's files, so the setting does not end with the round
        // and is changed again once the pass is over.
        engine::Files::failRemovalOf(hub.rt.files().path(c.failing, engine::Folder::Documents));
        a.openBook(35);
        fablorin::delete_ask(hub);
        a.pop().pressOk();
        engine::LogCapture log;
        a.rt().advance(1100);
        engine::Files::failRemovalOf("");
        EXPECT_TRUE(log.contains(std::string("cannot remove ") + a.docs(c.failing))) << c.failing;
        EXPECT_EQ(has("effect/qm_r_b35/p3_en_1.mp3"), c.markerStays);
        EXPECT_TRUE(has(c.failing));
        EXPECT_EQ(remaining35(), c.remaining);
        expectKept();
        EXPECT_EQ(a.pop().style, c.message);
        EXPECT_EQ(a.pop().form, "say_ok");
        EXPECT_EQ(refreshed, c.markerStays ? 0 : 1);
        a.pop().pressOk();
        EXPECT_FALSE(a.pop().open);
        // Prepares the next round, which installs the book again: the counter would otherwise
        // carry over, and the first round leaves its clips in place.
        refreshed = 0;
        fs::remove_all(a.docs("effect/qm_r_b35"));
    }
}
