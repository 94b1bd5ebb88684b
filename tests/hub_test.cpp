// The book model on the hub, the open book and the resource stores.
#include <gtest/gtest.h>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/resourceStores.h"
#include "support/shell_fakes.h"

using fablorin::Hub;
using testsupport::HeadlessApp;

namespace {

// Page numbers run through the whole collection, and firstPage and lastPage are both inclusive, so
// pages is lastPage - firstPage + 1: book 1 covers 2 to 19, which is 18 pages.
struct BookRow {
    int book;
    const char* id;
    int pages, firstPage, lastPage, shelf, slot, shelfPosition;
};
// Rows follow page order without holes: each firstPage is the lastPage of the row above plus 1.
// Shelf order differs, as books 37 to 40 have the last pages but stand on shelf 1. A changed page
// count therefore moves the ranges of all later rows and the total checked below.
const BookRow kBooks[] = {
    {1, "qm_r_b01", 18, 2, 19, 4, 4, 16},
    {2, "qm_r_b02", 16, 20, 35, 4, 2, 14},
    {3, "qm_r_b03", 16, 36, 51, 4, 1, 13},
    {4, "qm_r_b04", 17, 52, 68, 3, 4, 12},
    {5, "qm_r_b05", 13, 69, 81, 2, 4, 8},
    {6, "qm_r_b06", 17, 82, 98, 5, 2, 18},
    {7, "qm_r_b07", 17, 99, 115, 3, 1, 9},
    {8, "qm_r_b08", 24, 116, 139, 6, 4, 24},
    {9, "qm_r_b09", 11, 140, 150, 2, 3, 7},
    {10, "qm_r_b10", 26, 151, 176, 6, 2, 22},
    {11, "qm_r_b11", 18, 177, 194, 6, 1, 21},
    {12, "qm_r_b12", 26, 195, 220, 6, 3, 23},
    {13, "qm_r_b13", 17, 221, 237, 3, 3, 11},
    {14, "qm_r_b14", 18, 238, 255, 4, 3, 15},
    {15, "qm_r_b15", 14, 256, 269, 2, 1, 5},
    {16, "qm_r_b16", 14, 270, 283, 2, 2, 6},
    {17, "qm_r_b17", 16, 284, 299, 5, 3, 19},
    {18, "qm_r_b18", 16, 300, 315, 3, 2, 10},
    {19, "qm_r_b19", 17, 316, 332, 5, 4, 20},
    {20, "qm_r_b20", 18, 333, 350, 5, 1, 17},
    {21, "qm_r_b21", 24, 351, 374, 7, 1, 25},
    {22, "qm_r_b22", 25, 375, 399, 7, 2, 26},
    {23, "qm_r_b23", 23, 400, 422, 7, 3, 27},
    {24, "qm_r_b24", 21, 423, 443, 7, 4, 28},
    {25, "qm_r_b25", 28, 444, 471, 8, 1, 29},
    {26, "qm_r_b26", 26, 472, 497, 8, 2, 30},
    {27, "qm_r_b27", 27, 498, 524, 8, 3, 31},
    {28, "qm_r_b28", 32, 525, 556, 8, 4, 32},
    {29, "qm_r_b29", 32, 557, 588, 9, 1, 33},
    {30, "qm_r_b30", 31, 589, 619, 9, 2, 34},
    {31, "qm_r_b31", 27, 620, 646, 9, 3, 35},
    {32, "qm_r_b32", 26, 647, 672, 9, 4, 36},
    {33, "qm_r_b33", 30, 673, 702, 10, 1, 37},
    {34, "qm_r_b34", 30, 703, 732, 10, 2, 38},
    {35, "qm_r_b35", 33, 733, 765, 10, 3, 39},
    {36, "qm_r_b36", 31, 766, 796, 10, 4, 40},
    {37, "qm_r_0_1_b37", 15, 797, 811, 1, 1, 1},
    {38, "qm_r_0_2_b38", 14, 812, 825, 1, 2, 2},
    {39, "qm_r_0_3_b39", 15, 826, 840, 1, 3, 3},
    {40, "qm_r_0_4_b40", 14, 841, 854, 1, 4, 4},
};

// Shelf and slot of book b, by searching the shelf map (0, 0 when absent).
std::pair<int, int> findOnShelves(const Hub& hub, int b) {
    // Shelves and slots count from 1, ten shelves of four slots.
    for (int s = 1; s <= 10; ++s)
        for (int t = 1; t <= 4; ++t)
            if (hub.book.shalve_map[s][t] == b) return {s, t};
    // No row of kBooks has shelf or slot 0, so a book missing from the map fails both comparisons.
    return {0, 0};
}

}  // namespace

TEST(Hub, TheAppsReservedChannelsAreNeverHandedOutAsFree) {
    HeadlessApp app;
    Hub hub(*app.rt);
    const auto reserved = fablorin::services::reservedChannels();
    EXPECT_EQ(app->audio().reservedChannels(), reserved);
    // Each start channel is tried, since a search can begin before, inside or after the reserved
    // ones.
    for (int from = 1; from <= app->audio().channelCount(); ++from)
        EXPECT_FALSE(reserved.count(app->audio().findFreeChannel(from))) << from;
}

TEST(BookModel, EveryBookHasItsPagesIdShelfAndShelfPosition) {
    HeadlessApp app;
    Hub hub(*app.rt);
    int total = 0;
    for (const BookRow& r : kBooks) {
        SCOPED_TRACE("book " + std::to_string(r.book));
        EXPECT_EQ(hub.book.pageGaps[r.book], r.pages);
        // getGap(b) is the last page of book b, so a book begins one page after the gap of the
        // book before it. For book 2, getGap(1) is 19 and the first page is 20.
        EXPECT_EQ(hub.book.getGap(r.book - 1) + 1, r.firstPage);
        EXPECT_EQ(hub.book.getGap(r.book), r.lastPage);
        EXPECT_EQ(hub.book.bookGaps[r.book], r.id);
        auto [shelf, slot] = findOnShelves(hub, r.book);
        EXPECT_EQ(shelf, r.shelf);
        EXPECT_EQ(slot, r.slot);
        // Positions count four slots to a shelf: shelf 5, slot 2 gives 4 * 4 + 2 = 18.
        EXPECT_EQ(fablorin::shelfPosition(shelf, slot), r.shelfPosition);
        total += r.pages;
    }
    // The books fill pages 2 to 854. Page 1, the home page, belongs to none of them, which leaves
    // 853.
    EXPECT_EQ(total, 853);
}

TEST(BookModel, GetGapRunsFromTheHomePageToTheLastBookPage) {
    HeadlessApp app;
    Hub hub(*app.rt);
    EXPECT_EQ(hub.book.getGap(0), 1);
    // A number below the first book gives the home page too, not an error.
    EXPECT_EQ(hub.book.getGap(-1), 1);
    EXPECT_EQ(hub.book.getGap(1), 19);
    EXPECT_EQ(hub.book.getGap(36), 796);
    EXPECT_EQ(hub.book.getGap(40), 854);
}

// The starting values mix two books: the id and page 19 belong to book 1, while 35 is the last
// page of book 2.
TEST(BookModel, TheOpenBookAtStartDescribesNoSingleBook) {
    HeadlessApp app;
    Hub hub(*app.rt);
    EXPECT_EQ(hub.reading.bookGap, "qm_r_b01");
    EXPECT_EQ(hub.reading.pageGap, 19);
    EXPECT_EQ(hub.reading.allPage, 35);
    EXPECT_EQ(hub.reading.shelveNum, 1);
    EXPECT_FALSE(hub.reading.jumpPage.has_value());
}

TEST(BookModel, JumpToBookOpensTheBookAtItsPageAfresh) {
    HeadlessApp app;
    Hub hub(*app.rt);
    testsupport::registerScenes(*app.rt, {"page_82", "page_752"});
    auto ui = std::make_shared<testsupport::FakeUi>(hub);
    hub.services.ui = ui;
    // Book 6 is not on shelf 7, so the check for 5 below shows that the jump looked the shelf up
    // again.
    hub.reading.findBookNum_1 = 7;
    hub.reading.findBookNum_2 = 2;

    // The second argument counts pages within the book from 1: the gap before book 6 is 81, so its
    // page 1 is page 82.
    fablorin::jumpToBook(hub, 6, 1);
    EXPECT_EQ(app->scenes().currentName(), "page_82");
    EXPECT_EQ(hub.reading.shelveNum, 6);
    // The jump stores the id with a trailing slash, unlike the value at start and the ids in
    // bookGaps.
    EXPECT_EQ(hub.reading.bookGap, "qm_r_b06/");
    EXPECT_EQ(hub.reading.pageGap, 81);
    EXPECT_EQ(hub.reading.allPage, 98);
    EXPECT_EQ(hub.reading.jumpPage, 82);
    EXPECT_EQ(hub.reading.findBookNum_1, 5);  // book 6 stands on shelf 5, slot 2
    EXPECT_EQ(hub.reading.findBookNum_2, 2);
    EXPECT_EQ(ui->coverOut, 1);

    // The same page again is built anew.
    int creates = 0;
    // Set only after the first jump, so the count covers the second one alone.
    app->scenes().onEvent = [&](const std::string& scene, const std::string& event) {
        if (scene == "page_82" && event == "create") ++creates;
    };
    fablorin::jumpToBook(hub, 6, 1);
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(app->scenes().currentName(), "page_82");

    // 732 pages come before book 35, and 732 + 20 = 752.
    fablorin::jumpToBook(hub, 35, 20);
    EXPECT_EQ(hub.reading.jumpPage, 752);
    EXPECT_EQ(hub.reading.allPage, 765);
    EXPECT_EQ(hub.reading.bookGap, "qm_r_b35/");
}

TEST(ResourceStores, StoringUnderATakenNameCancelsTheOldTimer) {
    HeadlessApp app;
    Hub hub(*app.rt);
    int first = 0, second = 0;
    hub.timerStash.put("tick", app->timers().after(100, [&] { ++first; }));
    hub.timerStash.put("tick", app->timers().after(100, [&] { ++second; }));
    // Goes past the due time of both timers, so a first timer that was still alive would have
    // fired.
    app->advance(200);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(ResourceStores, CancelAllTimersCancelsEveryStoredTimerAndStartsANewStore) {
    HeadlessApp app;
    Hub hub(*app.rt);
    // Made after the app and the hub, so that what they log while being built does not count
    // against the empty check.
    engine::LogCapture log;
    fablorin::cancelAllTimers(hub);  // empty: prints nothing
    EXPECT_TRUE(log.lines().empty());

    int fired = 0, kept = 0;
    hub.timerStash.put("a", app->timers().after(50, [&] { ++fired; }));
    hub.timerStash.put("b", app->timers().every(10, [&] { ++fired; }));
    // Never put in the stash, so cancelAllTimers must leave it running.
    auto outside = app->timers().after(50, [&] { ++kept; });
    fablorin::cancelAllTimers(hub);
    EXPECT_TRUE(hub.timerStash.empty());
    EXPECT_TRUE(log.contains("cancelAllTimers : a"));
    EXPECT_TRUE(log.contains("cancelAllTimers : b"));
    // Long enough for "a" to fire once and for the repeating "b" to fire many times, had either
    // survived.
    app->advance(100);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(kept, 1);
    // A one-shot timer is no longer active once it has fired, even though its handle is still
    // held.
    EXPECT_FALSE(app->timers().isActive(outside));

    // A timer stored afterwards goes into the new store and dies with the next call.
    hub.timerStash.put("c", app->timers().after(50, [&] { ++fired; }));
    fablorin::cancelAllTimers(hub);
    app->advance(100);
    EXPECT_EQ(fired, 0);
}

TEST(ResourceStores, SoundsAwayReleasesEveryEntryAndResetsBothStores) {
    HeadlessApp app;
    Hub hub(*app.rt);
    engine::LogCapture log;
    fablorin::soundsAway(hub);
    // Unlike cancelAllTimers, this logs its count for an empty store as well.
    EXPECT_TRUE(log.contains("soundsAway : 0"));

    std::vector<int> stopped;
    // Replaces the hub's release operation with a recorder, so the test sees which entries are
    // handed over, and in what order, without real sounds.
    hub.ops.releaseStashedSound = [&](const fablorin::AudioStashEntry& e) { stopped.push_back(e.channel); };
    hub.audioStashIn = {{7, "effect/a.mp3", 0, 5, 1}, {8, "effect/b.mp3", 1, 6, 0.5f}};
    hub.soundAll.seek[1] = 100;
    hub.soundAll.duration[1] = 900;
    fablorin::soundsAway(hub);
    EXPECT_EQ(stopped, (std::vector<int>{5, 6}));
    EXPECT_TRUE(hub.audioStashIn.empty());
    EXPECT_TRUE(hub.soundAll.seek.empty());
    EXPECT_TRUE(hub.soundAll.duration.empty());
    // The count is that of the entries released, although the store is empty by now.
    EXPECT_TRUE(log.contains("soundsAway : 2"));
}

namespace {

// The hub keeps the device's tilt readings while it lives; then the input stops calling it.
TEST(HubTilt, TheHubHoldsTheTiltReadings) {
    HeadlessApp app;
    {
        // The inner block destroys the hub while the app and its input live on.
        Hub hub(*app);
        app->input().tilt(0.25f, -0.5f);
        EXPECT_FLOAT_EQ(hub.app.xGravity, 0.25f);
        EXPECT_FLOAT_EQ(hub.app.yGravity, -0.5f);
    }
    // A listener left registered would write into the destroyed hub here. The reading itself is
    // still kept by the input, with 2 clamped to 1.
    app->input().tilt(2, 1);  // no hub left to hear it; within -1..1
    EXPECT_FLOAT_EQ(app->input().gravity().x, 1);
}

}  // namespace
