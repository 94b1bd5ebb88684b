// A sample library from tools/make-library (books 1 and 37), served on
// 127.0.0.1: the first launch installs it whole, the installed documents
// folder passes tools/check-library (the content format's checker), and a
// book whose content was deleted comes back from its own archive.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "kelpmorBase/content/contentInstall.h"
#include "support/content_server.h"
#include "support/download_app.h"

using testsupport::Launch;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kTools = std::string(FABLORIN_SOURCE_DIR) + "/tools/";

int tool(const std::string& args) { return std::system((kTools + args + " > /dev/null").c_str()); }

// The sample library lives beside the test binary and is made once: later
// runs find it up to date. Test processes running at once take turns.
std::string sampleLibrary() {
    const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path() / "library_sample";
    fs::create_directories(dir);
    const int lock = ::open((dir / ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    const bool made = tool("make-library " + (dir / "lib").string() + " --books 1,37") == 0;
    if (lock >= 0) ::close(lock);
    return made ? (dir / "lib").string() : std::string();
}

class Library : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lib_ = sampleLibrary(); }
    void SetUp() override { ASSERT_FALSE(lib_.empty()) << "tools/make-library failed"; }

    static std::string lib_;
    TempDir docs;
    testsupport::LoopbackServer server{[](httplib::Server& s) { s.set_mount_point("/", lib_); }};
};

std::string Library::lib_;

}  // namespace

TEST_F(Library, TheGeneratorsLibraryPassesTheChecker) {
    EXPECT_EQ(tool("check-library " + lib_ + " --books 1,37"), 0);
}

TEST_F(Library, FirstLaunchInstallsItAndTheDocumentsFolderPassesTheChecker) {
    Launch l(docs.path(), server.url("/"));
    l.start();
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }, 20000));
    EXPECT_EQ(l.settings()["dataDownloaded"], 1);
    for (const char* id : {"qm_r_b01", "qm_r_0_1_b37"}) EXPECT_TRUE(l.has(fablorin::contentInstall::markerOf(id))) << id;
    EXPECT_EQ(tool("check-library " + docs.path() + " --books 1,37"), 0);
}

TEST_F(Library, ADeletedBookComesBackFromItsArchive) {
    {
        Launch first(docs.path(), server.url("/"));
        first.start();
        ASSERT_TRUE(first.runUntil([&] { return first.scene() == "page_1"; }, 20000));
    }
    // Book 37 (pages 797 to 811) deleted: marker first, then its clips, then its pictures.
    const std::string id = "qm_r_0_1_b37";
    fs::remove(docs.file(fablorin::contentInstall::markerOf(id)));
    fs::remove_all(docs.file("effect/" + id));
    for (int page = 797; page <= 811; ++page)
        for (const auto& e : fs::directory_iterator(docs.file("images")))
            if (e.path().filename().string().rfind("p" + std::to_string(page) + "_", 0) == 0) fs::remove(e.path());
    ASSERT_NE(tool("check-library " + docs.path() + " --books 1,37"), 0);

    Launch l(docs.path(), server.url("/"));
    l.start();
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_1"; }));
    l.hub->content.dataDownloadEach = id + "/";
    l.hub->reading.jumpPage = 797;
    l.rt->scenes().gotoScene("kelpmorBase.downloadData");
    ASSERT_TRUE(l.runUntil([&] { return l.scene() == "page_797"; }, 20000));
    EXPECT_TRUE(l.has(fablorin::contentInstall::markerOf(id)));
    EXPECT_TRUE(l.has("images/p797_pagein.png"));
    EXPECT_EQ(tool("check-library " + docs.path() + " --books 1,37"), 0);
}
