// The command line and the high-density image rule.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "config.h"
#include "support/test_support.h"

using namespace fablorin::config;

namespace {

engine::Result<CommandLine> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "fablorin");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(CommandLine, WithoutFlagsTheSwitchesKeepTheirDefaults) {
    ::unsetenv("FABLORIN_SERVER");
    auto r = parse({});
    ASSERT_TRUE(r) << r.error();
    const StartOptions& s = r.value().start;
    EXPECT_EQ(s.switches.dataWhere, "server");
    EXPECT_FALSE(s.switches.isDemo);
    EXPECT_FALSE(s.switches.getNativeAlert);
    EXPECT_EQ(s.switches.kAutoPlay, 0);
    EXPECT_FALSE(s.switches.kBookmark.has_value());
    EXPECT_FALSE(s.switches.kBidi.has_value());
    EXPECT_FALSE(s.facts.model || s.facts.platform || s.facts.environment || s.facts.locale);
    EXPECT_EQ(s.server, "");
    EXPECT_EQ(s.narration, "sentence");
    EXPECT_FALSE(r.value().runtime.headless);
    EXPECT_EQ(s.fonts.regular, "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    EXPECT_EQ(s.fonts.bold, "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc");
    EXPECT_EQ(s.fonts.latinRegular, "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
    EXPECT_EQ(s.fonts.latinBold, "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf");
}

TEST(CommandLine, EveryFlagSetsItsValue) {
    auto r = parse({"--headless", "--steps", "wait 10", "--scene", "showcase", "--documents", "/tmp/d", "--resources",
                    "/tmp/r", "--software", "--size", "800x600", "--data-where", "inside", "--demo", "--native-alert",
                    "--auto-play", "4", "--bookmark", "--bidi", "false", "--model", "iPad6,11", "--platform", "ios",
                    "--environment", "simulator", "--locale", "ko", "--server", "http://127.0.0.1:9/",
                    "--font-regular", "/f/r.ttc", "--font-bold", "/f/b.ttc", "--font-latin-regular", "/f/lr.ttf",
                    "--font-latin-bold", "", "--narration", "box"});
    ASSERT_TRUE(r) << r.error();
    const CommandLine& c = r.value();
    EXPECT_TRUE(c.runtime.headless);
    EXPECT_TRUE(c.runtime.softwareRenderer);
    EXPECT_EQ(c.runtime.documentsDir, "/tmp/d");
    EXPECT_EQ(c.runtime.resourceDir, "/tmp/r");
    EXPECT_EQ(c.runtime.windowWidth, 800);
    EXPECT_EQ(c.runtime.windowHeight, 600);
    EXPECT_EQ(c.steps, "wait 10");
    EXPECT_EQ(c.start.enterScene, "showcase");
    EXPECT_EQ(c.start.switches.dataWhere, "inside");
    EXPECT_TRUE(c.start.switches.isDemo);
    EXPECT_TRUE(c.start.switches.getNativeAlert);
    EXPECT_EQ(c.start.switches.kAutoPlay, 4);
    EXPECT_EQ(c.start.switches.kBookmark, 1);
    EXPECT_EQ(c.start.switches.kBidi, false);
    EXPECT_EQ(c.start.facts.model, "iPad6,11");
    EXPECT_EQ(c.start.facts.platform, "ios");
    EXPECT_EQ(c.start.facts.environment, "simulator");
    EXPECT_EQ(c.start.facts.locale, "ko");
    EXPECT_EQ(c.start.server, "http://127.0.0.1:9/");
    EXPECT_EQ(c.start.fonts.regular, "/f/r.ttc");
    EXPECT_EQ(c.start.fonts.bold, "/f/b.ttc");
    EXPECT_EQ(c.start.fonts.latinRegular, "/f/lr.ttf");
    EXPECT_EQ(c.start.fonts.latinBold, "");
    EXPECT_EQ(c.start.narration, "box");
}

TEST(CommandLine, TheOverlaySwitchPicksTheLiveOrTheEarlierOverlay) {
    EXPECT_EQ(parse({}).value().start.switches.overlay, "live");
    EXPECT_EQ(parse({"--overlay", "earlier"}).value().start.switches.overlay, "earlier");
    EXPECT_EQ(parse({"--overlay", "live"}).value().start.switches.overlay, "live");
    for (auto args : std::vector<std::vector<const char*>>{{"--overlay", "demo"}, {"--overlay"}}) {
        auto r = parse(args);
        ASSERT_FALSE(r) << args.size();
        EXPECT_NE(r.error().find("--overlay"), std::string::npos) << r.error();
    }
}

TEST(CommandLine, TheServerFallsBackToTheEnvironment) {
    ::setenv("FABLORIN_SERVER", "http://env.example", 1);
    auto fromEnv = parse({});
    auto fromFlag = parse({"--server", "http://flag.example"});
    ::unsetenv("FABLORIN_SERVER");
    ASSERT_TRUE(fromEnv && fromFlag);
    EXPECT_EQ(fromEnv.value().start.server, "http://env.example");
    EXPECT_EQ(fromFlag.value().start.server, "http://flag.example");
}

TEST(CommandLine, BadFlagsAreRefusedWithAReason) {
    for (auto args : std::vector<std::vector<const char*>>{{"--nonsense"},
                                                           {"--data-where", "cloud"},
                                                           {"--bidi", "maybe"},
                                                           {"--auto-play", "soon"},
                                                           {"--narration", "page"},
                                                           {"--size", "big"},
                                                           {"--server"}}) {
        auto r = parse(args);
        EXPECT_FALSE(r) << args[0];
        if (!r) {
            EXPECT_NE(r.error().find(args[0]), std::string::npos) << r.error();
        }
    }
    EXPECT_EQ(withTrailingSlash("http://a/b"), "http://a/b/");
    EXPECT_EQ(withTrailingSlash("http://a/b/"), "http://a/b/");
    EXPECT_EQ(withTrailingSlash(""), "");
}

struct DensityCase {
    const char* model;
    int longSide;
    float scale;
    bool high;
};

TEST(HighDensityImages, TheThresholdFollowsTheModelAndTheScreen) {
    const DensityCase cases[] = {
        {"iPad7,5", 1280, 0.5f, true},   {"iPad7,5", 1280, 0.49f, false}, {"iPad7,5", 1024, 0.4f, true},
        {"iPad7,5", 2048, 2.0f, false},  {"Pixel 4", 1280, 0.4f, true},   {"Pixel 4", 1280, 0.39f, false},
        {"Pixel 4", 1281, 1.0f, false},  {"Linux", 1280, 1.0f, true},     {"myiPad", 1280, 0.45f, true},
    };
    for (const DensityCase& c : cases) {
        EXPECT_EQ(useHighDensity({c.model, c.longSide, c.scale}), c.high)
            << c.model << " " << c.longSide << " " << c.scale;
    }
}

TEST(HighDensityImages, TheVariantIsUsedOnlyWhenPickedAndPresent) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("images/p2_pagein.png"), "x");
    testsupport::writeFile(dir.file("images/p2_pagein@2.png"), "x");
    testsupport::writeFile(dir.file("images/p3_pagein.png"), "x");
    const ImageDensity high{"Linux", 1280, 1.0f}, plain{"Linux", 1920, 1.5f};
    EXPECT_EQ(imageVariant(dir.file("images/p2_pagein.png"), high), dir.file("images/p2_pagein@2.png"));
    EXPECT_EQ(imageVariant(dir.file("images/p2_pagein.png"), plain), dir.file("images/p2_pagein.png"));
    EXPECT_EQ(imageVariant(dir.file("images/p3_pagein.png"), high), dir.file("images/p3_pagein.png"));
    EXPECT_EQ(highDensityName("/a.b/c"), "/a.b/c@2");
    EXPECT_EQ(highDensityName("/a/c.png"), "/a/c@2.png");

    testsupport::HeadlessApp app;
    app->system().info.model = "iPad7,5";
    app->system().info.pixelWidth = 2048;
    app->system().info.pixelHeight = 1536;
    const ImageDensity d = densityOf(*app);
    EXPECT_EQ(d.model, "iPad7,5");
    EXPECT_EQ(d.longSide, 2048);
    EXPECT_EQ(d.pixelScale, 1.0f);  // the headless backend
    EXPECT_FALSE(useHighDensity(d));
}

// The demo's book is there only with all three of its parts.
TEST(DemoResources, TheBookIsThereOnlyWithItsTextNarrationAndFirstPicture) {
    const std::vector<std::string> parts = {"text_data/qm_r_b06/front.json", "effect/qm_r_b06/p82_1.mp3",
                                            "images/p82_pagein.png"};
    for (std::size_t left = 0; left <= parts.size(); ++left) {
        testsupport::TempDir dir;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (i != left) testsupport::writeFile(dir.file(parts[i]), "x");
        EXPECT_EQ(holdsDemoBook(dir.path()), left == parts.size()) << "without " << (left < parts.size() ? parts[left] : "nothing");
    }
}

// A demo start on resources without book 6 (here the app's own) prints one line that says how to
// make them, exits with 2 and leaves no documents folder behind.
TEST(DemoResources, ADemoStartWithoutTheBookSaysHowToMakeItAndEnds) {
    testsupport::TempDir dir;
    const std::string out = dir.file("out.txt");
    const std::string cmd = std::string(FABLORIN_BINARY) + " --demo --headless --documents " + dir.file("docs") +
                            " --steps quit > " + out + " 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string printed = testsupport::readFile(out);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    for (const char* hint : {"scripts/run --demo", "tools/make-library OUT --books 6 --demo", "--resources OUT/demo"})
        EXPECT_NE(printed.find(hint), std::string::npos) << printed;
    EXPECT_FALSE(std::filesystem::exists(dir.file("docs")));
}

// A documents folder the app must not use (another user's, one open to all, a home folder
// that does not exist) ends the start with code 2 and a line, and nothing is written there.
TEST(DocumentsFolder, OneThatIsNotTheUsersEndsTheStartAndIsLeftAsItIs) {
    testsupport::TempDir dir;
    const std::string open = dir.file("open"), out = dir.file("out.txt");
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    const std::string missingHome = dir.file("no home");
    const struct {
        std::string command, line;
    } cases[] = {
        {std::string(FABLORIN_BINARY) + " --headless --documents '" + open + "'",
         "fablorin : the documents folder " + open + " can be written by other users (chmod o-w " + open +
             " makes it usable): not used, this one ends"},
        {"env -u XDG_DATA_HOME HOME='" + missingHome + "' " + FABLORIN_BINARY + " --headless",
         "fablorin : the home folder " + missingHome + " does not exist (it is not made): this one ends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const int status = std::system((c.command + " --steps quit > '" + out + "' 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string printed = testsupport::readFile(out);
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
    }
    EXPECT_TRUE(std::filesystem::is_empty(open));
    EXPECT_FALSE(std::filesystem::exists(missingHome));
}

namespace {

// Runs the app with a shell prefix (environment, umask) and its flags; the exit code and the output.
std::pair<int, std::string> runApp(const std::string& prefix, const std::string& flags, const std::string& out) {
    const std::string cmd = prefix + " " + FABLORIN_BINARY + " --headless " + flags + " > '" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::readFile(out)};
}

}  // namespace

// A TMPDIR that cannot take temporaries (missing, empty, relative, a file) is passed over for
// /tmp with a line; the app starts and quits as usual.
TEST(TemporaryFolder, AnUnusableTmpdirIsPassedOverForTmpAndTheAppStarts) {
    testsupport::TempDir dir;
    const struct {
        const char* tmpdir;
        const char* reason;
    } cases[] = {{"/nonexistent", "No such file or directory"},
                 {"", "empty"},
                 {"rel/tmp", "not an absolute path"},
                 {"/etc/passwd", "not a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tmpdir);
        const auto [code, printed] =
            runApp(std::string("TMPDIR='") + c.tmpdir + "'", "--documents '" + dir.file("docs") + "' --steps quit",
                   dir.file("out.txt"));
        EXPECT_EQ(code, 0) << printed;
        EXPECT_NE(printed.find(std::string("fablorin : TMPDIR \"") + c.tmpdir + "\" cannot take temporary files (" +
                               c.reason + "): using /tmp"),
                  std::string::npos)
            << printed;
        EXPECT_EQ(printed.find("terminate called"), std::string::npos) << printed;
    }
}

// Under a umask of 000 the folders and files the app makes are still closed to others' writes,
// so its own folder passes its own check at the next start (before, that start was refused).
TEST(DocumentsFolder, UnderAUmaskOf000TheAppsOwnFolderIsNotOpenToOthersAndStartsAgain) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const std::string home = dir.file("home"), docs = dir.file("docs");
    fs::create_directory(home);
    const struct {
        std::string env, flags, documents;
        std::vector<std::string> made;
    } cases[] = {
        {"env -u XDG_DATA_HOME HOME='" + home + "'", "", home + "/.local/share/fablorin",
         {home + "/.local", home + "/.local/share"}},
        {"", "--documents '" + docs + "'", docs, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.documents);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            const auto [code, printed] = runApp("umask 000; " + c.env, c.flags + " --steps quit", dir.file("out.txt"));
            EXPECT_EQ(code, 0) << printed;
        }
        std::vector<std::string> made = c.made;
        made.push_back(c.documents);
        made.push_back(c.documents + "/jsonDataFile.json");
        for (const std::string& path : made) {
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
            EXPECT_EQ(st.st_mode & 022, 0u) << path << " is " << std::oct << (st.st_mode & 0777);
        }
    }
}

namespace {

// Starts the app in the background on an installed documents folder, where it stays on the home
// page; once its output holds line (at most 60 s), runs check while it runs, then kills it.
// Returns whether the line came.
bool whileRunning(const std::string& env, const std::string& docs, const std::string& out, const std::string& line,
                  const std::function<void()>& check) {
    testsupport::writeFile(docs + "/startJsonCheck.txt", "1");
    testsupport::writeFile(docs + "/jsonDataFile.json", R"({"page_1":"","dataDownloaded":1})");
    testsupport::writeFirstContent(docs);
    const std::string cmd = "exec env " + env + " " + FABLORIN_BINARY + " --headless --documents '" + docs +
                            "' --server http://127.0.0.1:1/ --steps 'wait 100000000' > '" + out + "' 2>&1";
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool seen = false;
    for (int i = 0; i < 600 && !seen; ++i) {
        seen = testsupport::readFile(out).find(line) != std::string::npos;
        if (!seen) ::usleep(100000);
    }
    if (seen) check();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return seen;
}

// The run folders an app made under root ("fablorin-<mark>-XXXXXX" with its mark file).
std::vector<std::string> runFoldersIn(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root, ec))
        if (std::filesystem::exists(e.path() / ".run")) out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

// A TMPDIR another user can put a folder of its own into in place of the app's (one open to
// all without the sticky bit, or one of another user's, whatever its mode) is passed over for
// /tmp with one line, and nothing is made in it; an open one with the sticky bit, as /tmp
// is, is used. (Before, the app made its folder in each and downloaded into it.)
TEST(TemporaryFolder, OneThatAnotherUserCanReplaceFoldersInIsPassedOverForTmp) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        mode_t mode;
        bool otherUsers;  // owned by nobody (needs root)
        const char* reason;  // null: used
    } cases[] = {
        {"open to all, not sticky", 0777, false, "other users can write in it and it is not sticky"},
        {"another user's, open to all", 0777, true, "it belongs to another user"},
        {"another user's, closed", 0700, true, "it belongs to another user"},
        {"another user's, open and sticky", 01777, true, "it belongs to another user"},
        {"open to all and sticky", 01777, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherUsers && !root) continue;  // only root can give a folder away
        testsupport::TempDir dir;
        const std::string tmp = dir.file("tmp");
        std::filesystem::create_directory(tmp);
        ASSERT_EQ(::chmod(tmp.c_str(), c.mode), 0);
        if (c.otherUsers) {
            ASSERT_EQ(::chown(tmp.c_str(), 65534, 65534), 0);
        }
        const std::string passedOver =
            c.reason ? "fablorin : TMPDIR \"" + tmp + "\" cannot take temporary files (" + c.reason + "): using /tmp" : "";
        std::vector<std::string> made;
        ASSERT_TRUE(whileRunning("TMPDIR='" + tmp + "'", dir.file("docs"), dir.file("out.txt"), "code _ 1 is loaded",
                                 [&] { made = runFoldersIn(tmp); }))
            << testsupport::readFile(dir.file("out.txt"));
        const std::string printed = testsupport::readFile(dir.file("out.txt"));
        if (c.reason) {
            EXPECT_NE(printed.find(passedOver), std::string::npos) << printed;
            EXPECT_TRUE(std::filesystem::is_empty(tmp));
        } else {
            EXPECT_EQ(printed.find("cannot take temporary files"), std::string::npos) << printed;
            EXPECT_EQ(made.size(), 1u);
        }
    }
}

// Probes of the documents folder's write check that a killed run left (empty
// ".write-check.<mark>" files of processes gone) go at the next start, with a line; a live
// process's probe, and what is not an empty file, stay.
TEST(DocumentsFolder, AWriteProbeOfARunGoneIsRemovedAtTheNextStart) {
    testsupport::TempDir dir;
    const std::string docs = dir.file("docs");
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    std::ifstream stat("/proc/1/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 22; ++k) fields >> field;
    const std::string deadMark = "1." + std::to_string(std::stoull(field) + 1);  // pid 1, another start
    const std::string live = ".write-check." + std::to_string(::getpid());
    const std::vector<std::string> stale{".write-check." + std::to_string(gone), ".write-check." + deadMark};
    for (const std::string& name : stale) testsupport::writeFile(docs + "/" + name, "");
    testsupport::writeFile(docs + "/" + live, "");
    testsupport::writeFile(docs + "/.write-check." + std::to_string(gone) + "0", "not a probe: it holds bytes");
    std::filesystem::create_directories(docs + "/.write-check.1.1");
    const auto [code, printed] = runApp("", "--documents '" + docs + "' --steps quit", dir.file("out.txt"));
    EXPECT_EQ(code, 0) << printed;
    for (const std::string& name : stale) {
        EXPECT_FALSE(std::filesystem::exists(docs + "/" + name)) << name;
        EXPECT_NE(printed.find("startUp : removed " + name + ", left by a write check that was cut short"),
                  std::string::npos)
            << printed;
    }
    EXPECT_TRUE(std::filesystem::exists(docs + "/" + live));
    EXPECT_TRUE(std::filesystem::exists(docs + "/.write-check." + std::to_string(gone) + "0"));
    EXPECT_TRUE(std::filesystem::is_directory(docs + "/.write-check.1.1"));
}

// Under a parent folder whose default ACL gives group and others write, the folders and files
// the app makes at its start (the documents folder, its parents, the settings, the lock) are
// still closed to others' writes, and the next start uses the folder (before: made 0777 and
// refused at every start). Needs setfacl and a file system with ACLs.
TEST(DocumentsFolder, UnderADefaultAclThatGivesOthersWriteWhatTheAppMakesIsClosedToThem) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const std::string home = dir.file("home"), parent = dir.file("parent");
    fs::create_directories(home);
    fs::create_directories(parent);
    for (const std::string& p : {home, parent})
        if (!testsupport::openDefaultAcl(p)) GTEST_SKIP() << "no setfacl, or no ACLs on this file system";
    const struct {
        std::string env, flags, root;
    } cases[] = {
        {"env -u XDG_DATA_HOME HOME='" + home + "'", "", home},
        {"", "--documents '" + parent + "/docs'", parent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            const auto [code, printed] = runApp(c.env, c.flags + " --steps 'wait 200; flush; quit'", dir.file("out.txt"));
            EXPECT_EQ(code, 0) << printed;
        }
        int seen = 0;
        EXPECT_EQ(testsupport::writableByOthersBelow(c.root, &seen), std::vector<std::string>{});
        EXPECT_GE(seen, 3);  // the folder, the settings and the lock at least
    }
}
