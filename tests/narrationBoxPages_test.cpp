// The app with "--narration box" on a sample library of books 2 and 4 (from
// tools/make-library), headless, with the real start-up, overlay, page
// scripts and sentence player: book 4's pages 54 to 67 read in "read to me"
// by the narration box from their one clip a page, the dump at each cue
// shows the cued sentence lit, and the settings file is not written while
// they read; page 22 still reads with the sentence player.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "appScenes.h"
#include "appSteps.h"
#include "codes/hostBox.h"
#include "kelpmorBase/content/downloadData.h"
#include "kelpmorBase/narration/soundBasket.h"
#include "kelpmorBase/narration/sounds_target.h"
#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/services/EngineSoundPlayer.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/startUp.h"
#include "kelpmorBase/shell/useJson.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "platform/Driver.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Books 2 and 4 of the sample library, made once beside the test binary; runs at once take turns.
std::string sampleLibrary() {
    const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path() / "library_box";
    fs::create_directories(dir);
    const int lock = ::open((dir / ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    const std::string cmd =
        std::string(FABLORIN_SOURCE_DIR) + "/tools/make-library " + (dir / "lib").string() + " --books 2,4 > /dev/null";
    const bool made = std::system(cmd.c_str()) == 0;
    if (lock >= 0) ::close(lock);
    return made ? (dir / "lib" / "documents").string() : std::string();
}

struct BoxPages : ::testing::Test {
    static std::string library;
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app.rt};

    static void SetUpTestSuite() { library = sampleLibrary(); }
    void SetUp() override {
        ASSERT_FALSE(library.empty()) << "tools/make-library failed";
        fs::copy(library, app.docs.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        testsupport::writeFile(app.docs.file("startJsonCheck.txt"), "1");
        testsupport::writeFile(app.docs.file("jsonDataFile.json"),
                               R"({"page_1":"","dataDownloaded":1,"text":"en","voice":"en"})");
        fablorin::config::StartOptions options;
        options.facts.locale = "en";
        fablorin::services::Services s;
        s.uiCont_trelk = s.uiCont_trelk_demo = std::make_shared<fablorin::overlay::uiCont_trelk>();
        s.soundBasket = s.soundBasket_demo = fablorin::soundBasket::module();
        s.insertTextSet = fablorin::insertTextSet::module();
        s.sounds_target = fablorin::sounds_target::module();
        fablorin::downloadData::registerScene(hub);
        fablorin::registerPageSide(hub);
        hub.services.soundPlayer = std::make_shared<fablorin::services::EngineSoundPlayer>(rt().audio());
        fablorin::startUp(hub, options, s);
        fablorin::hostBox::choose(hub, true);
        rt().runUntil([this] { return rt().scenes().currentName() == "page_1"; }, 600);
        rt().advance(1500);
    }
    void TearDown() override { rt().scenes().removeAll(); }
    engine::Runtime& rt() { return *app.rt; }

    nlohmann::json cueTimes() {
        std::ifstream in(app.docs.file("text_data/qm_r_b04/cueTimes.json"));
        return nlohmann::json::parse(in);
    }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& c : app.rt->audio().calls()) n += c.find(what) != std::string::npos;
        return n;
    }
    // The dump's line of sentence j of page N in English, or "".
    std::string dumpLine(int j) {
        const std::string tree = engine::dumpTree(rt().stage(), &rt().scenes());
        std::istringstream in(tree);
        const std::string name = "name=text_" + std::to_string(j) + "_en ";
        for (std::string line; std::getline(in, line);)
            if (line.find(name) != std::string::npos) return line;
        return "";
    }
    std::string settingsText() const { return testsupport::readFile(app.docs.file("jsonDataFile.json")); }
};

std::string BoxPages::library;

TEST_F(BoxPages, BookFoursCuedPagesReadTheirClipByTheCuesWithTheCuedSentenceLit) {
    const nlohmann::json table = cueTimes();
    fablorin::openBook(hub, 4);
    for (int k = 3; k <= 16; ++k) {
        const int N = 51 + k;
        SCOPED_TRACE("page " + std::to_string(N));
        rt().audio().clearCalls();
        fablorin::cleanGo(hub, N, N);
        // The third page returns to "read by myself", where the box reads that page by itself;
        // the other pages are read to the reader.
        if (k == 3) {
            EXPECT_EQ(hub.reading.readStyle, fablorin::ReadStyle::By);
        }
        hub.reading.readStyle = fablorin::ReadStyle::To;
        rt().frame();
        const std::string settingsBefore = settingsText();
        const std::vector<double> cues = table["en"][static_cast<std::size_t>(k - 3)].get<std::vector<double>>();
        const std::string clip = app.docs.file("effect/qm_r_b04/p" + std::to_string(k) + "_en.mp3");
        const int sentences = static_cast<int>(cues.size()) - 1;
        ASSERT_EQ(static_cast<int>(hub.handOver[N].vars.all_texts.size()), sentences);
        for (int i = 1; i <= sentences; ++i) {
            // Sentence i starts: its part of the page clip plays on the preloader's channel.
            ASSERT_TRUE(rt().runUntil([&] { return count(clip + " loops=0") == i; }, 1200)) << i;
            const int cueFrom = static_cast<int>(cues[static_cast<std::size_t>(i - 1)]);
            const int length = static_cast<int>(cues[static_cast<std::size_t>(i)] - cues[static_cast<std::size_t>(i - 1)]);
            const std::string from = cueFrom > 0 ? " from=" + std::to_string(cueFrom) : "";
            const int channel = hub.soundAll.entries.at(0).channel;
            EXPECT_EQ(count("play " + std::to_string(channel) + " " + clip + " loops=0 fade=0 limit=" +
                            std::to_string(length) + from),
                      1)
                << i << ::testing::PrintToString(rt().audio().calls());
            rt().advance(150);
            for (int j = 1; j <= sentences; ++j)
                EXPECT_EQ(dumpLine(j).find(" color=1,0,1,1") != std::string::npos, j == i) << i << " " << dumpLine(j);
        }
        rt().advance(cues.back() + 1000);
        EXPECT_EQ(count(clip + " loops=0"), sentences);  // each part once, nothing more
        EXPECT_EQ(count("play 15 "), 0);                 // the sentence player's channel stays silent
        EXPECT_EQ(settingsText(), settingsBefore);
    }
}

TEST_F(BoxPages, ACuedPageInALanguageWithoutRowsReadsWithTheSentencePlayer) {
    // Read to me: the sentence player reads the page by itself.
    for (const char* key : {"text", "voice"}) fablorin::useJson::put(hub, key, "vn");
    hub.reading.readStyle = fablorin::ReadStyle::To;
    engine::Driver driver(rt());
    fablorin::addAppSteps(driver, hub);
    ASSERT_TRUE(driver.run("page 55"));
    const std::string first = app.docs.file("effect/qm_r_b04/p4_vn_1.mp3");
    ASSERT_TRUE(rt().runUntil([&] { return count("play 15 " + first) == 1; }, 120))
        << ::testing::PrintToString(rt().audio().calls());
    EXPECT_TRUE(hub.soundAll.entries.empty());
}

TEST_F(BoxPages, PageTwentyTwoReadsWithTheSentencePlayer) {
    engine::Driver driver(rt());
    fablorin::addAppSteps(driver, hub);
    ASSERT_TRUE(driver.run("page 22; wait 1000; text 1"));
    const std::string first = app.docs.file("effect/qm_r_b02/p3_en_1.mp3");
    ASSERT_TRUE(rt().runUntil([&] { return count("play 15 " + first) == 1; }, 100))
        << ::testing::PrintToString(rt().audio().calls());
    EXPECT_TRUE(hub.soundAll.entries.empty());
    EXPECT_TRUE(hub.audioStashIn.empty());
}

}  // namespace
