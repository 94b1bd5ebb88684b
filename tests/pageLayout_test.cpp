// The page layouts compiled into the binary, read by the app's own loader:
// the rules every page layout keeps, and how the loader treats bad rows.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codes/pageRoles.h"
#include "platform/Log.h"
#include "scenes/PageLayout.h"

namespace layouts_data {
// Declared here by hand, so the signature has to match the definition that is linked in.
const std::vector<std::pair<std::string_view, std::string_view>>& files();
}

using fablorin::PageLayout;
namespace pageLayouts = fablorin::pageLayouts;

namespace {

// Index 0 is book 1. The counts add up to 853, which fills pages 2 to 854 between the home page
// and the reload page 855. A changed count moves the page range of each later book.
constexpr std::array<int, 40> kPagesPerBook = {18, 16, 16, 17, 13, 17, 17, 24, 11, 26, 18, 26, 17, 18,
                                               14, 14, 16, 16, 17, 18, 24, 25, 23, 21, 28, 26, 27, 32,
                                               32, 31, 27, 26, 30, 30, 33, 31, 15, 14, 15, 14};
// Retell rows per book: the pictures on its retell page.
constexpr std::array<int, 40> kRetellRows = {7, 6, 8, 8, 8, 8, 8, 9, 6, 10, 8, 9, 8, 8, 7, 7, 6, 9, 8, 8,
                                             8, 8, 8, 8, 8, 11, 9, 11, 9, 10, 10, 6, 12, 12, 11, 11, 7, 6, 9, 7};

// The count starts at 1 for the home page, so book 0 ends at page 1, book 1 at 1 + 18 = 19 and
// book 2 at 35. Book b therefore covers lastPageOf(b - 1) + 1 to lastPageOf(b).
int lastPageOf(int book) {
    int gap = 1;
    for (int b = 0; b < book; ++b) gap += kPagesPerBook[static_cast<std::size_t>(b)];
    return gap;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A repeated name falls together in the set, so a set smaller than the entry list tells of a
// duplicate.
std::set<std::string> namesOf(const PageLayout& layout) {
    std::set<std::string> names;
    for (const auto& e : layout.entries) names.insert(e.name);
    return names;
}

// Each compiled-in file read on its own, with the lines the loader printed.
struct ReadFile {
    std::map<int, PageLayout> pages;
    std::vector<std::string> lines;
};
// Each file gets its own page map and its own log capture. Read into one shared map, a page that
// stands in the wrong file could no longer be traced to that file, nor could a complaint.
std::map<std::string, ReadFile> readEachFile() {
    std::map<std::string, ReadFile> out;
    for (const auto& [name, text] : layouts_data::files()) {
        engine::LogCapture log;
        ReadFile& f = out[std::string(name)];
        pageLayouts::parse(name, text, f.pages);
        f.lines = log.lines();
    }
    return out;
}

}  // namespace

TEST(PageLayouts, EveryFileReadsWithoutAComplaintAndHoldsOnlyItsOwnPages) {
    std::set<std::string> expected = {"home.csv", "reload.csv"};
    for (int b = 1; b <= 40; ++b) expected.insert("book_" + twoDigits(b) + ".csv");
    std::set<std::string> present;
    for (const auto& [name, f] : readEachFile()) {
        present.insert(name);
        EXPECT_TRUE(f.lines.empty()) << name << ": " << (f.lines.empty() ? "" : f.lines.front());
        // The range 1 to 1 is right for home.csv as it stands; the other files replace it. For
        // book_02.csv the two digits at position 5 give book 2 and so pages 20 to 35.
        int first = 1, last = 1;
        if (name == "reload.csv") first = last = 855;
        if (name.rfind("book_", 0) == 0) {
            const int b = std::stoi(name.substr(5, 2));
            first = lastPageOf(b - 1) + 1;
            last = lastPageOf(b);
        }
        for (const auto& [page, layout] : f.pages)
            EXPECT_TRUE(page >= first && page <= last) << name << " holds page " << page;
    }
    // Comparing whole sets catches a file that is absent as well as one that nobody expects.
    EXPECT_EQ(present, expected);
}

TEST(PageLayouts, EveryPageStartsWithPageInAndHasUniqueNamesAndFramesWithoutGaps) {
    // Without a lower bound, an empty table would run the loop below zero times and pass.
    ASSERT_GE(pageLayouts::all().size(), 404u);
    for (const auto& [page, layout] : pageLayouts::all()) {
        ASSERT_FALSE(layout.entries.empty());
        EXPECT_EQ(layout.entries.front().name, "pageIn") << "page " << page;
        const auto names = namesOf(layout);
        EXPECT_EQ(names.size(), layout.entries.size()) << "page " << page << " repeats a name";
        int frames = 0;
        for (const auto& e : layout.entries) {
            if (e.name.rfind("frame_", 0) == 0) ++frames;
            EXPECT_GT(e.width, 0);
            EXPECT_GT(e.height, 0);
            EXPECT_TRUE(e.alpha >= 0 && e.alpha <= 1);
        }
        // Counting first and then asking for each number finds gaps: frames 1, 2 and 4 count as
        // three, and frame_3 is missing. This leans on the names being unique, checked above.
        for (int k = 1; k <= frames; ++k)
            EXPECT_TRUE(names.count("frame_" + std::to_string(k))) << "page " << page << " lacks frame_" << k;
    }
}

TEST(PageLayouts, RetellPagesHoldTheirPicturesArrowsAndThreeFramesAndNoOtherBookPageDoes) {
    const auto& all = pageLayouts::all();
    for (int b = 1; b <= 40; ++b) {
        for (int page = lastPageOf(b - 1) + 1; page <= lastPageOf(b); ++page) {
            auto it = all.find(page);
            ASSERT_NE(it, all.end()) << "page " << page << " has no layout";
            const auto names = namesOf(it->second);
            // The retell page is the last but one of its book, page 18 for book 1. Its names are
            // compared as a whole set, so a surplus row fails as a lacking one does.
            if (page == lastPageOf(b) - 1) {
                std::set<std::string> expected = {"pageIn", "frame_1", "frame_2", "frame_3"};
                for (int i = 1; i <= kRetellRows[static_cast<std::size_t>(b - 1)]; ++i)
                    expected.insert("items_01_" + twoDigits(i));
                // The second set is one shorter than the first, hence < here and <= above. Book 1
                // with 7 pictures has items_01_01 to 07 and items_02_01 to 06, 17 names with
                // pageIn and the frames.
                for (int i = 1; i < kRetellRows[static_cast<std::size_t>(b - 1)]; ++i)
                    expected.insert("items_02_" + twoDigits(i));
                EXPECT_EQ(names, expected) << "book " << b;
            } else {
                for (const auto& n : names) EXPECT_NE(n.rfind("items_", 0), 0u) << "page " << page << " " << n;
            }
        }
    }
}

// The pages whose layouts the project makes (the others are given).
bool ownPage(int page) { return (page >= 47 && page <= 99) || (page >= 463 && page <= 854); }

// An entry's x and y are its middle, so half the size is taken off and added. Lying exactly on an
// edge of the 1280 by 800 page still counts as inside.
bool inContentSpace(const fablorin::LayoutEntry& e) {
    return e.x - e.width / 2 >= 0 && e.y - e.height / 2 >= 0 && e.x + e.width / 2 <= 1280 &&
           e.y + e.height / 2 <= 800;
}

// The comparisons are strict, so two frames that only touch do not overlap.
bool overlap(const fablorin::LayoutEntry& a, const fablorin::LayoutEntry& b) {
    return a.x - a.width / 2 < b.x + b.width / 2 && b.x - b.width / 2 < a.x + a.width / 2 &&
           a.y - a.height / 2 < b.y + b.height / 2 && b.y - b.height / 2 < a.y + a.height / 2;
}

TEST(PageLayouts, EveryBookPageHoldsWhatItsRoleNeedsAndItsScriptPlacesATextGroupForEachFrame) {
    using fablorin::PageRole;
    int own = 0;
    for (int b = 1; b <= 40; ++b) {
        const int pages = kPagesPerBook[static_cast<std::size_t>(b - 1)];
        for (int k = 1; k <= pages; ++k) {
            const int page = lastPageOf(b - 1) + k;
            const PageLayout l = pageLayouts::forPage(page);
            const fablorin::PageConfig config = fablorin::pageConfig(b, k, pages, page);
            // The pointers lead into the entries of l, which has to stay unchanged for as long as
            // they are used.
            std::vector<const fablorin::LayoutEntry*> frames;
            for (const auto& e : l.entries)
                if (e.name.rfind("frame_", 0) == 0) frames.push_back(&e);
            // Story pages from book 37 on carry no text frame, so they are held to pageIn alone
            // like the opening and the covers.
            const bool levelOne = b >= 37;
            if (config.role == PageRole::Opening || config.role == PageRole::FrontCover ||
                config.role == PageRole::BackCover || (config.role == PageRole::Story && levelOne))
                EXPECT_EQ(l.entries.size(), 1u) << "page " << page << " holds more than pageIn";
            else
                EXPECT_FALSE(frames.empty()) << "page " << page << " has no text frame";
            // This is an upper limit: a layout may have fewer frames than the script places text
            // groups, but no frame may be left without one.
            EXPECT_LE(static_cast<int>(frames.size()), config.textGroupsPlaced) << "page " << page;
            if (!ownPage(page)) continue;
            ++own;
            // Pictures and frames lie on the page, frames apart; pageIn as the given pages have it.
            const auto& in = l.entries.front();
            EXPECT_TRUE((in.width == 1280 && in.x == 640) || (in.width == 1282 && in.x == 641)) << "page " << page;
            EXPECT_TRUE(in.height == 800 && in.y == 400 && in.alpha == 1) << "page " << page;
            // Starts at 1 because pageIn may be 1282 wide about 641, which reaches 1282 and would
            // fail the inside check.
            for (std::size_t i = 1; i < l.entries.size(); ++i)
                EXPECT_TRUE(inContentSpace(l.entries[i])) << "page " << page << " " << l.entries[i].name;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                EXPECT_FLOAT_EQ(frames[i]->alpha, 128.0f / 255) << "page " << page;
                for (std::size_t j = i + 1; j < frames.size(); ++j)
                    EXPECT_FALSE(overlap(*frames[i], *frames[j]))
                        << "page " << page << " " << frames[i]->name << " " << frames[j]->name;
            }
        }
    }
    // Pages 47 to 99 are 53 and pages 463 to 854 are 392, together 445. The count shows that the
    // checks behind the continue did run for all of them.
    EXPECT_EQ(own, 445);
}

TEST(PageLayouts, HostPagesLeaveThePageBelowTheirOneTopFrameFree) {
    // The host pages of docs/host-pages.md: page curl, scrubber and the seven activities.
    // A feature's own pictures follow the frame, below y 180.
    for (int page : {476, 503, 566, 598, 629, 655, 681, 711, 742}) {
        const PageLayout l = pageLayouts::forPage(page);
        ASSERT_GE(l.entries.size(), 2u) << "page " << page;
        const auto& frame = l.entries[1];
        EXPECT_EQ(frame.name, "frame_1");
        // The bottom edge of the frame may reach 180 and the top edge of a later row may start
        // there, so touching at 180 is allowed from both sides.
        EXPECT_LE(frame.y + frame.height / 2, 180) << "page " << page;
        // The feature's own rows lie below the frame.
        for (std::size_t i = 2; i < l.entries.size(); ++i) {
            EXPECT_NE(l.entries[i].name.rfind("frame_", 0), 0u) << "page " << page;
            EXPECT_GE(l.entries[i].y - l.entries[i].height / 2, 180) << "page " << page << " " << l.entries[i].name;
        }
    }
}

TEST(PageLayouts, BookOnesSuppliedPagesTheReloadPageAndPagesWithoutRows) {
    for (int page = 5; page <= 9; ++page) {
        const PageLayout l = pageLayouts::forPage(page);
        ASSERT_GE(l.entries.size(), 2u) << "page " << page << " has no text frame";
        EXPECT_EQ(l.entries[0].width, 1280);
        EXPECT_EQ(l.entries[0].height, 800);
        for (std::size_t i = 1; i < l.entries.size(); ++i) EXPECT_FLOAT_EQ(l.entries[i].alpha, 128.0f / 255);
    }
    EXPECT_EQ(pageLayouts::forPage(855).entries.size(), 1u);
    // Every page has rows now; a page number the data lacks shows its page picture alone.
    for (int page = 1; page <= pageLayouts::lastPage; ++page)
        EXPECT_TRUE(pageLayouts::all().count(page)) << "page " << page;
    // The checks after this are about a page with no rows, so they mean something only while 856
    // is absent. forPage then answers with one centred pageIn whose file follows the name rule.
    ASSERT_FALSE(pageLayouts::all().count(856));
    const PageLayout only = pageLayouts::forPage(856);
    ASSERT_EQ(only.entries.size(), 1u);
    EXPECT_EQ(only.entries[0].name, "pageIn");
    EXPECT_EQ(only.entries[0].file, "p856_pagein.png");
    EXPECT_EQ(only.entries[0].x, 640);
    EXPECT_EQ(only.entries[0].y, 400);
}

TEST(PageLayouts, FilesFollowTheNameRuleUnlessTheyNameAnotherEntrysPicture) {
    EXPECT_EQ(pageLayouts::forPage(15).entries[1].file, "p15_layer_4.png");
    EXPECT_EQ(pageLayouts::forPage(1).entries[0].file, "p1_pagein.png");
    const PageLayout p364 = pageLayouts::forPage(364);
    for (const auto& e : p364.entries) {
        if (e.name == "frame_2") {
            EXPECT_EQ(e.file, "p364_frame_1.png");
        }
    }
    // Counts the rows whose file differs from the name rule. Such a row may only borrow frame_1 of
    // its own page, as frame_2 on page 364 does, and a further one changes the total below.
    int shared = 0;
    for (const auto& [page, layout] : pageLayouts::all())
        for (const auto& e : layout.entries)
            if (e.file != pageLayouts::defaultFile(page, e.name)) {
                ++shared;
                EXPECT_EQ(e.file, "p" + std::to_string(page) + "_frame_1.png") << "page " << page;
            }
    EXPECT_EQ(shared, 3);
}

TEST(PageLayouts, TheShiftIsKeptApartSoThatBuildingLandsOnTheFilesY) {
    int shifted = 0;
    for (const auto& [page, layout] : pageLayouts::all())
        if (layout.shift != 0) ++shifted;
    EXPECT_EQ(shifted, 1);
    const PageLayout p328 = pageLayouts::forPage(328);
    // The entries keep their y without the shift: pageIn is stored at 400 and frame_1 at 261, and
    // adding -80 gives 320 and 181. A loader that had already added it would shift the page twice.
    EXPECT_EQ(p328.shift, -80);
    EXPECT_EQ(p328.entries[0].y + p328.shift, 320);
    EXPECT_EQ(p328.entries[1].y + p328.shift, 181);
}

// One line for the loader to refuse, and a piece of the message it must print for it.
struct BadRow {
    const char* row;
    const char* why;
};

class LoaderBadRows : public ::testing::TestWithParam<BadRow> {};

TEST_P(LoaderBadRows, ArePrintedAndSkippedWhileTheGoodRowsStay) {
    const BadRow c = GetParam();
    const std::string text = std::string(pageLayouts::header) + "\n" + "4,1,pageIn,1280,800,640,400,255,\n" + c.row +
                             "\n" + "4,2,frame_1,846,138,641,119,128,\n";
    engine::LogCapture log;
    std::map<int, PageLayout> pages;
    pageLayouts::parse("test.csv", text, pages);
    EXPECT_TRUE(log.contains("PageLayout : test.csv line 3: ")) << c.row;
    EXPECT_TRUE(log.contains(c.why)) << c.row << " printed " << (log.lines().empty() ? "" : log.lines().front());
    ASSERT_EQ(pages.count(4), 1u);
    ASSERT_EQ(pages[4].entries.size(), 2u);
    EXPECT_EQ(pages[4].entries[1].name, "frame_1");
}

// The cells are page, order, name, width, height, x, y, alpha255 and file. A good row ends in a
// comma because the ninth cell may be empty, which leaves the file to the name rule. So six cells
// are too few, and a second closing comma makes ten. A picture name may not contain a path, and a
// repeated order and a repeated name share one message.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderBadRows,
    ::testing::Values(BadRow{"4,3,frame_2,826,44,640", "wants 9 cells"},
                      BadRow{"4,3,frame_2,826,44,640,216,128,,", "wants 9 cells"},
                      BadRow{"4,3,frame_2,wide,44,640,216,128,", "not a whole number"},
                      BadRow{"4,3,frame_2,826,44,640.5,216,128,", "not a whole number"},
                      BadRow{"856,1,pageIn,1280,800,640,400,255,", "out of 1..855"},
                      BadRow{"0,1,pageIn,1280,800,640,400,255,", "out of 1..855"},
                      BadRow{"4,0,frame_2,826,44,640,216,128,", "order below 1"},
                      BadRow{"4,3,frame 2,826,44,640,216,128,", "bad name"},
                      BadRow{"4,3,,826,44,640,216,128,", "bad name"},
                      BadRow{"4,3,frame_2,0,44,640,216,128,", "size not above 0"},
                      BadRow{"4,3,frame_2,826,44,640,216,256,", "alpha255 out of 0..255"},
                      BadRow{"4,3,frame_2,826,44,640,216,128,../../secret.png", "bad picture name"},
                      BadRow{"4,3,frame_2,826,44,640,216,128,sub/p4_frame_1.png", "bad picture name"},
                      BadRow{"4,1,frame_2,826,44,640,216,128,", "already has this order"},
                      BadRow{"4,3,pageIn,826,44,640,216,128,", "already has this order, this name"},
                      BadRow{"#shift,328", "bad shift line"}));

TEST(PageLayoutLoader, RowsTakeTheirOrderAndAFileWithTheWrongHeaderIsSkipped) {
    std::map<int, PageLayout> pages;
    // Order 2 comes before order 1 here, so the entries must be sorted by their order cell and not
    // by their line. Carriage returns, an empty line and a # note are passed over.
    pageLayouts::parse("order.csv",
                       std::string(pageLayouts::header) + "\r\n7,2,frame_1,10,10,5,5,128,\r\n\r\n# note\r\n"
                                                          "7,1,pageIn,1280,800,640,400,255,\r\n",
                       pages);
    ASSERT_EQ(pages[7].entries.size(), 2u);
    EXPECT_EQ(pages[7].entries[0].name, "pageIn");
    EXPECT_FLOAT_EQ(pages[7].entries[1].alpha, 128.0f / 255);

    engine::LogCapture log;
    std::map<int, PageLayout> none;
    // The row below this header would be good by itself; the wrong header alone makes the loader
    // drop the whole file.
    pageLayouts::parse("other.csv", "page,name\n8,1,pageIn,1280,800,640,400,255,\n", none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(log.contains("not the layout header"));

    // A gap in the order and a page that does not start with its picture are told.
    log.clear();
    // A single row with order 2 breaks both rules at once: order 1 is lacking, and the first entry
    // is a frame. Only the printed lines are checked, not whether the page is kept.
    pageLayouts::parse("gap.csv", std::string(pageLayouts::header) + "\n9,2,frame_1,10,10,5,5,128,\n", none);
    EXPECT_TRUE(log.contains("page 9 has a gap before order 2"));
    EXPECT_TRUE(log.contains("page 9 does not start with pageIn"));
}
