// Checks the layout files compiled into the binary: their format and the rules
// every page layout keeps (pageIn first, no duplicate names, frames without gaps,
// retell pictures and arrows complete).
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace layouts_data {
// Declared by hand rather than through a header, so the namespace and signature must stay the same
// as the definition's. allFiles() below reads each pair as a file name and that file's whole text.
const std::vector<std::pair<std::string_view, std::string_view>>& files();
}

namespace {

// Entry 0 is book 1. The 40 counts add up to 853, which with the home page in front puts the last
// book page at 854 and leaves 855 for the reload page. Changing one count moves the page range of
// every later book.
constexpr std::array<int, 40> kPagesPerBook = {18, 16, 16, 17, 13, 17, 17, 24, 11, 26, 18, 26, 17, 18,
                                               14, 14, 16, 16, 17, 18, 24, 25, 23, 21, 28, 26, 27, 32,
                                               32, 31, 27, 26, 30, 30, 33, 31, 15, 14, 15, 14};
// Retell rows per book (pictures on the retell page).
constexpr std::array<int, 40> kRetellRows = {7, 6, 8, 8, 8, 8, 8, 9, 6, 10, 8, 9, 8, 8, 7, 7, 6, 9, 8, 8,
                                             8, 8, 8, 8, 8, 11, 9, 11, 9, 10, 10, 6, 12, 12, 11, 11, 7, 6, 9, 7};

// Counts page 1, the home page, and then the pages of books 1 to `book`. lastPageOf(0) is 1, so
// book 1 starts at page 2; lastPageOf(1) is 1 + 18 = 19, so book 2 starts at page 20. `book` must
// stay within 0 to 40, the length of the table.
int lastPageOf(int book) {
    int gap = 1;
    for (int b = 0; b < book; ++b) gap += kPagesPerBook[b];
    return gap;
}

struct Row {
    int page = 0, order = 0, w = 0, h = 0, x = 0, y = 0, alpha255 = 0;
    std::string name, file;
};

struct Parsed {
    // Kept as read, because the header is compared as a whole string.
    std::string header;
    std::vector<Row> rows;
    // Page number to vertical shift, taken from the `#shift,page,amount` lines.
    std::map<int, int> shifts;
    // Rows with the wrong number of cells land here instead of in `rows`, so a test has to look at
    // this list to notice them.
    std::vector<std::string> errors;
};

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, ',')) out.push_back(cell);
    // getline gives no last cell when the line ends in a comma. Without this a row with an empty
    // file column would come out as 8 cells and be reported as bad.
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

Parsed parse(std::string_view text) {
    Parsed p;
    std::istringstream in{std::string(text)};
    std::string line;
    std::getline(in, p.header);
    while (std::getline(in, line)) {
        // Must come before the look at line[0], which needs at least one character.
        if (line.empty()) continue;
        auto cells = split(line);
        if (line[0] == '#') {
            // Other lines starting with '#' are passed over as plain comments, and a second shift
            // for the same page replaces the first.
            if (cells.size() == 3 && cells[0] == "#shift") p.shifts[std::stoi(cells[1])] = std::stoi(cells[2]);
            continue;
        }
        if (cells.size() != 9) {
            p.errors.push_back("bad row: " + line);
            continue;
        }
        Row r;
        // std::stoi throws on a cell that does not start with a number, so such a cell fails the
        // running test by exception and not through `errors`.
        r.page = std::stoi(cells[0]);
        r.order = std::stoi(cells[1]);
        r.name = cells[2];
        r.w = std::stoi(cells[3]);
        r.h = std::stoi(cells[4]);
        r.x = std::stoi(cells[5]);
        r.y = std::stoi(cells[6]);
        r.alpha255 = std::stoi(cells[7]);
        r.file = cells[8];
        p.rows.push_back(r);
    }
    return p;
}

std::map<std::string, Parsed> allFiles() {
    std::map<std::string, Parsed> out;
    for (const auto& [name, text] : layouts_data::files()) out[std::string(name)] = parse(text);
    return out;
}

// Gathers rows from all files, in file name order and then in line order, so index 0 is the first
// row written for a page. The rows are copies, which lets callers pass a temporary such as
// allFiles(). A page without rows has no entry.
std::map<int, std::vector<Row>> byPage(const std::map<std::string, Parsed>& files) {
    std::map<int, std::vector<Row>> pages;
    for (const auto& [name, p] : files)
        for (const auto& r : p.rows) pages[r.page].push_back(r);
    return pages;
}

// 7 gives "07" and 12 gives "12", the form used in book file names and item names.
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

TEST(LayoutFiles, EveryBookHomeAndReloadHaveAFileWithTheHeader) {
    auto files = allFiles();
    std::set<std::string> expected = {"home.csv", "reload.csv"};
    for (int b = 1; b <= 40; ++b) expected.insert("book_" + twoDigits(b) + ".csv");
    std::set<std::string> present;
    for (const auto& [name, p] : files) {
        present.insert(name);
        EXPECT_EQ(p.header, "page,order,name,w,h,x,y,alpha255,file") << name;
        EXPECT_TRUE(p.errors.empty()) << name << ": " << (p.errors.empty() ? "" : p.errors.front());
    }
    // Comparing whole sets catches a surplus file as well as a missing one.
    EXPECT_EQ(present, expected);
}

TEST(LayoutFiles, EachFileHoldsOnlyItsOwnPages) {
    for (const auto& [name, p] : allFiles()) {
        // This range stands for home.csv, which matches neither test below.
        int first = 1, last = 1;
        if (name == "reload.csv") first = last = 855;
        if (name.rfind("book_", 0) == 0) {
            int b = std::stoi(name.substr(5, 2));
            // For book_02.csv this gives 19 + 1 = 20 as the first page and 19 + 16 = 35 as the
            // last.
            first = lastPageOf(b - 1) + 1;
            last = lastPageOf(b);
        }
        for (const auto& r : p.rows) EXPECT_TRUE(r.page >= first && r.page <= last) << name << " page " << r.page;
    }
}

TEST(LayoutFiles, PagesStartWithPageInAndKeepOrderNamesAndFrames) {
    for (const auto& [page, rows] : byPage(allFiles())) {
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front().name, "pageIn") << "page " << page;
        std::set<std::string> names;
        int frames = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The order column must count 1, 2, 3 down the rows, so a gap, a repeat or a swapped
            // line fails here.
            EXPECT_EQ(rows[i].order, int(i) + 1) << "page " << page;
            EXPECT_TRUE(names.insert(rows[i].name).second) << "page " << page << " repeats " << rows[i].name;
            if (rows[i].name.rfind("frame_", 0) == 0) ++frames;
            EXPECT_GT(rows[i].w, 0);
            EXPECT_GT(rows[i].h, 0);
            EXPECT_TRUE(rows[i].alpha255 >= 0 && rows[i].alpha255 <= 255);
            if (!rows[i].file.empty()) {
                EXPECT_EQ(rows[i].file, "p" + std::to_string(page) + "_frame_1.png") << "page " << page;
            }
        }
        // Names are already known to be distinct, so finding frame_1 up to the count proves there
        // is no gap. With frame_1 and frame_3 the count is 2 and frame_2 is reported.
        for (int k = 1; k <= frames; ++k)
            EXPECT_TRUE(names.count("frame_" + std::to_string(k))) << "page " << page << " lacks frame_" << k;
    }
}

TEST(LayoutFiles, RetellPagesHoldTheirPicturesArrowsAndThreeFrames) {
    auto pages = byPage(allFiles());
    for (int b = 1; b <= 40; ++b) {
        // The retell page is the last but one of its book: page 18 for book 1, which ends at 19.
        int retell = lastPageOf(b) - 1;
        if (!pages.count(retell)) continue;  // layout not given yet
        std::set<std::string> names;
        for (const auto& r : pages[retell]) names.insert(r.name);
        std::set<std::string> expected = {"pageIn", "frame_1", "frame_2", "frame_3"};
        for (int i = 1; i <= kRetellRows[b - 1]; ++i) expected.insert("items_01_" + twoDigits(i));
        // One fewer than the pictures, since an arrow stands between two of them. Book 1 has 7
        // pictures and 6 arrows, so 17 names with pageIn and the three frames.
        for (int i = 1; i < kRetellRows[b - 1]; ++i) expected.insert("items_02_" + twoDigits(i));
        EXPECT_EQ(names, expected) << "book " << b;
    }
}

TEST(LayoutFiles, BookOneStoryPagesAndTheReloadPageAreSupplied) {
    auto pages = byPage(allFiles());
    for (int page = 5; page <= 9; ++page) {
        ASSERT_TRUE(pages.count(page)) << page;
        const auto& rows = pages[page];
        EXPECT_EQ(rows.front().w, 1280);
        EXPECT_EQ(rows.front().h, 800);
        EXPECT_GE(rows.size(), 2u) << "page " << page << " has no text frame";
        // Starts at 1 to leave out pageIn, whose alpha is not held to 128.
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].alpha255, 128);
    }
    ASSERT_TRUE(pages.count(855));
    // Has to stop the test on failure, as front() on an empty vector is undefined.
    ASSERT_EQ(pages[855].size(), 1u);
    EXPECT_EQ(pages[855].front().name, "pageIn");
}

TEST(LayoutFiles, ShiftIsRecordedOnceAndYIsAlreadyFinal) {
    std::map<int, int> shifts;
    for (const auto& [name, p] : allFiles()) shifts.insert(p.shifts.begin(), p.shifts.end());
    // The whole map is compared, so a shift added for another page must be entered here too.
    EXPECT_EQ(shifts, (std::map<int, int>{{328, -80}}));
    auto pages = byPage(allFiles());
    ASSERT_TRUE(pages.count(328));
    // The y column already includes the shift. Code that applied -80 again would place this row at
    // 240.
    EXPECT_EQ(pages[328][0].y, 320);  // 400 - 80
    EXPECT_EQ(pages[328][1].y, 181);  // 261 - 80
}
