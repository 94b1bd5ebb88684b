#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessIdentity.h"
#include "platform/Runtime.h"
#include "platform/RunFolder.h"
#include "platform/zip/Extract.h"
#include "support/content_server.h"
#include "support/test_support.h"

TEST(Files, AtomicWriteReplacesTheWholeFile) {
    testsupport::TempDir dir;
    engine::Files files(dir.path(), dir.file("docs"), dir.file("tmp"));
    ASSERT_TRUE(files.writeAtomic("a/b/settings.json", engine::Folder::Documents, "{\"x\":1}").ok());
    ASSERT_TRUE(files.writeAtomic("a/b/settings.json", engine::Folder::Documents, "{\"x\":2}").ok());
    EXPECT_EQ(files.read("a/b/settings.json", engine::Folder::Documents).value(), "{\"x\":2}");
    auto names = files.list("a/b", engine::Folder::Documents).value();
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});  // no temp file left
}

TEST(Files, InterruptedWriteLeavesTheOldFileWhole) {
    testsupport::TempDir dir;
    engine::Files files(dir.path(), dir.file("docs"), dir.file("tmp"));
    const std::string old = "{\"record_data\":[1,2,3]}";
    ASSERT_TRUE(files.writeAtomic("s.json", engine::Folder::Documents, old).ok());
    engine::Files::failNextWriteAfter(5);
    auto st = files.writeAtomic("s.json", engine::Folder::Documents, std::string(1000, 'z'));
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(files.read("s.json", engine::Folder::Documents).value(), old);
    EXPECT_EQ(files.list("", engine::Folder::Documents).value(), std::vector<std::string>{"s.json"});
    // The fault is one-shot.
    EXPECT_TRUE(files.writeAtomic("s.json", engine::Folder::Documents, "new").ok());
}

TEST(Files, MissingFilesAreErrorsNotCrashes) {
    testsupport::TempDir dir;
    engine::Files files(dir.path(), dir.file("docs"), dir.file("tmp"));
    EXPECT_FALSE(files.exists("nope.txt", engine::Folder::Documents));
    EXPECT_FALSE(files.read("nope.txt", engine::Folder::Documents).ok());
    EXPECT_TRUE(files.remove("nope.txt", engine::Folder::Documents).ok());
    EXPECT_FALSE(files.list("no/such/dir", engine::Folder::Documents).ok());
    EXPECT_EQ(files.path("images/p2_pagein.png", engine::Folder::Documents), dir.file("docs") + "/images/p2_pagein.png");
}

namespace {

// Sets an environment variable (nullptr: unset) for the scope, then puts it back.
struct EnvSet {
    std::string name;
    std::optional<std::string> before;
    EnvSet(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) before = v;
        if (value) ::setenv(n, value, 1);
        else ::unsetenv(n);
    }
    ~EnvSet() {
        if (before) ::setenv(name.c_str(), before->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

}  // namespace

// XDG_DATA_HOME when absolute (a relative one is ignored), else the home folder's, from
// HOME or, unset or empty, from the password database; a home folder that does not exist
// is not made: the default fails.
TEST(Files, TheDefaultDocumentsFolderFollowsXdgAndTheHomeFolder) {
    testsupport::TempDir home;
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    const std::string fromDatabase = std::string(pw->pw_dir) + "/.local/share/fablorin";
    const std::string missing = home.file("gone");
    struct Case {
        const char* xdg;
        const char* home;
        std::string documents;  // empty: fails
    };
    const Case cases[] = {
        {"/tmp/xdg-test", home.path().c_str(), "/tmp/xdg-test/fablorin"},
        {"relative/data", home.path().c_str(), home.path() + "/.local/share/fablorin"},
        {"", home.path().c_str(), home.path() + "/.local/share/fablorin"},
        {nullptr, nullptr, fromDatabase},
        {nullptr, "", fromDatabase},
        {nullptr, missing.c_str(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        EnvSet xdg("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        const auto dir = engine::Files::defaultDocumentsDir("fablorin");
        if (c.documents.empty()) {
            ASSERT_FALSE(dir.ok());
            EXPECT_EQ(dir.error(), "the home folder " + missing + " does not exist (it is not made)");
        } else {
            ASSERT_TRUE(dir.ok()) << dir.error();
            EXPECT_EQ(dir.value(), c.documents);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A TMPDIR that is empty, relative, missing or not a folder is passed over for the fallback,
// with the reason; with no usable fallback either there is no temporary folder at all.
TEST(Files, AnUnusableTmpdirFallsBackAndOnlyNoUsableFolderAtAllFails) {
    testsupport::TempDir dir;
    const std::string good = dir.file("tmp"), file = dir.file("plain");
    std::filesystem::create_directory(good);
    testsupport::writeFile(file, "x");
    struct Case {
        const char* tmpdir;
        std::string fallback, root, passedOver;  // root empty: fails
    };
    const Case cases[] = {
        {good.c_str(), "/tmp", good, ""},
        {nullptr, good, good, ""},
        {"", good, good, "TMPDIR \"\" cannot take temporary files (empty)"},
        {"rel/tmp", good, good, "TMPDIR \"rel/tmp\" cannot take temporary files (not an absolute path)"},
        {"/nonexistent", good, good, "TMPDIR \"/nonexistent\" cannot take temporary files (No such file or directory)"},
        {file.c_str(), good, good, "TMPDIR \"" + file + "\" cannot take temporary files (not a folder)"},
        {"/nonexistent", file, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tmpdir ? c.tmpdir : "(unset)") + " / " + c.fallback);
        EnvSet t("TMPDIR", c.tmpdir);
        std::string passedOver = "stale";
        const auto root = engine::Files::temporaryRoot(&passedOver, c.fallback);
        if (c.root.empty()) {
            ASSERT_FALSE(root.ok());
            EXPECT_EQ(root.error(), "no temporary folder can be used: " + file +
                                        " (not a folder), TMPDIR \"/nonexistent\" cannot take temporary files "
                                        "(No such file or directory)");
        } else {
            ASSERT_TRUE(root.ok()) << root.error();
            EXPECT_EQ(root.value(), c.root);
            EXPECT_EQ(passedOver, c.passedOver);
        }
    }
}

// A documents folder owned by another user, or open to all, is refused; so is a link of
// another user's. The app's own folder, or one not there yet, is fine.
TEST(Files, AnotherUsersDocumentsFolderIsRefused) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const std::string own = dir.file("own"), open = dir.file("open");
    fs::create_directory(own);
    fs::create_directory(open);
    ::chmod(open.c_str(), 0777);
    EXPECT_EQ(engine::Files::documentsFolderFault(own), "");
    EXPECT_EQ(engine::Files::documentsFolderFault(dir.file("not yet")), "");
    EXPECT_EQ(engine::Files::documentsFolderFault(open),
              "the documents folder " + open + " can be written by other users (chmod o-w " + open + " makes it usable)");
    const std::string theirs = dir.file("theirs"), theirLink = dir.file("their link");
    fs::create_directory(theirs);
    fs::create_directory_symlink(own, theirLink);
    if (::chown(theirs.c_str(), 65534, 65534) != 0 || ::lchown(theirLink.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "files of another user can be made only as root";
    EXPECT_EQ(engine::Files::documentsFolderFault(theirs), "the documents folder " + theirs + " belongs to another user");
    EXPECT_EQ(engine::Files::documentsFolderFault(theirLink), "the documents folder " + theirLink + " is a link of another user");
}

// A temp is stale when the process its name gives is gone: the same pid started at
// another time is another program (the pid was given again), and a name of the pid
// alone (an earlier version's) counts while that pid runs. Other names are no temps.
TEST(Files, StaleTempsAreThoseOfProcessesGoneByPidAndStartTime) {
    namespace pi = engine::processIdentity;
    const auto initStart = pi::startOf(1);
    ASSERT_TRUE(initStart) << "no start time of pid 1";
    ASSERT_TRUE(pi::startOf(::getpid()));
    // A child that ended, its start read while it was still there to read.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    std::optional<unsigned long long> childStart;
    while (!(childStart = pi::startOf(child))) {
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string one = std::to_string(*initStart);
    const std::string other = std::to_string(*initStart + 1);
    const std::string gone = std::to_string(child) + "." + std::to_string(*childStart);
    struct Case {
        std::string suffix;
        bool stale;
    };
    const std::vector<Case> temps = {
        {pi::own() + "_0", false},  {"1." + one + "_2", false}, {"1_4", false},
        {"1." + other + "_1", true}, {gone + "_0", true},        {"999999999_3", true},
        {"x", false},                {"1.x_0", false},           {"_0", false},
        {"1." + other + "_", false},
    };
    testsupport::TempDir dir;
    for (const Case& c : temps) testsupport::writeFile(dir.file("s.json.tmp" + c.suffix), "cut short");
    std::vector<std::string> stale;
    for (const Case& c : temps)
        if (c.stale) stale.push_back("s.json.tmp" + c.suffix);
    std::sort(stale.begin(), stale.end());
    EXPECT_EQ(engine::Files::staleTempsOf(dir.file("s.json")), stale);
    EXPECT_EQ(engine::Files::removeStaleTempsOf(dir.file("s.json")), stale);
    for (const Case& c : temps)
        EXPECT_EQ(std::filesystem::exists(dir.file("s.json.tmp" + c.suffix)), !c.stale) << c.suffix;
    // This process's own temps are named with its mark.
    EXPECT_EQ(engine::Files::tempNameOf("/d/s.json", ".tmp", 7), "/d/s.json.tmp" + pi::own() + "_7");
    EXPECT_EQ(pi::own(), std::to_string(::getpid()) + "." + std::to_string(*pi::startOf(::getpid())));
}

// The removals the app makes take a link away itself, never what it points at: a stale
// temp that is a link, a tree holding links to a file and a folder, a tree that is a link.
TEST(Files, RemovalsTakeLinksNeverWhatTheyPointAt) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir, outside;
    testsupport::writeFile(outside.file("file"), "keep");
    testsupport::writeFile(outside.file("folder/inner"), "keep");
    fs::create_symlink(outside.file("file"), dir.file("s.json.tmp999999999_0"));
    EXPECT_EQ(engine::Files::removeStaleTempsOf(dir.file("s.json")), std::vector<std::string>{"s.json.tmp999999999_0"});
    testsupport::writeFile(dir.file("tree/own"), "x");
    fs::create_symlink(outside.file("file"), dir.file("tree/to-file"));
    fs::create_directory_symlink(outside.file("folder"), dir.file("tree/to-folder"));
    EXPECT_TRUE(engine::Files::removeTreeAt(dir.file("tree")).ok());
    fs::create_directory_symlink(outside.file("folder"), dir.file("linked-tree"));
    EXPECT_TRUE(engine::Files::removeTreeAt(dir.file("linked-tree")).ok());
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_EQ(testsupport::readFile(outside.file("file")), "keep");
    EXPECT_EQ(testsupport::readFile(outside.file("folder/inner")), "keep");
}

// A FIFO, a folder or a device where a file is wanted is named, and reading it
// neither blocks nor passes for a missing file.
TEST(Files, WhatStandsWhereAFileIsWantedIsNamed) {
    testsupport::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder"));
    testsupport::writeFile(dir.file("file"), "x");
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("fifo"), "a FIFO"}, {dir.file("folder"), "a folder"}, {"/dev/null", "a device"},
        {dir.file("none"), "no such file"}, {dir.file("file"), ""},
    };
    for (const auto& [path, what] : cases) {
        EXPECT_EQ(engine::Files::notAFileAt(path), what) << path;
        EXPECT_EQ(engine::Files::nothingAt(path), what == "no such file") << path;
        auto read = engine::Files::readAt(path);
        if (what.empty() || what == "no such file") continue;
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_NE(read.error().find(what), std::string::npos) << read.error();
    }
}

// mkdirsAt makes every missing folder of a path, takes one there already (or a link to one)
// and fails, naming why, where a file stands on the way.
TEST(Files, MkdirsMakesEveryMissingFolderAndFailsOnAFileInTheWay) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("file"), "x");
    std::filesystem::create_directory(dir.file("there"));
    std::filesystem::create_directory_symlink(dir.file("there"), dir.file("link"));
    const struct {
        std::string path;
        bool ok;
        const char* why;
    } cases[] = {
        {dir.file("a/b/c"), true, ""},
        {dir.file("a/b/c"), true, ""},  // again: all there
        {dir.file("d//e/"), true, ""},
        {dir.file("link/f"), true, ""},
        {dir.file("file"), false, "Not a directory"},
        {dir.file("file/g"), false, "Not a directory"},
        {"", false, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const engine::Status s = engine::Files::mkdirsAt(c.path);
        EXPECT_EQ(s.ok(), c.ok) << (s ? "" : s.error());
        if (c.ok) EXPECT_TRUE(engine::Files::dirExistsAt(c.path));
        else EXPECT_NE(s.error().find(c.why), std::string::npos) << s.error();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("there/f")));
}

// The names the runs' temporary folders take: "<app>-<mark>-XXXXXX" alone; a folder of the
// user's of that very shape is told apart by the mark file (below).
TEST(RunFolder, OnlyTheExactNameOfARunFolderHoldsAMark) {
    const struct {
        const char* name;
        std::optional<std::string> mark;
    } cases[] = {
        {"fablorin-123.456-AbC123", "123.456"},
        {"fablorin-123-x9Y8z7", "123"},
        {"fablorin-20261230-backup", "20261230"},  // the very shape: only its mark file tells
        {"fablorin-1.0-takes", std::nullopt},
        {"fablorin-2.3-old", std::nullopt},
        {"fablorin-1.0-back_p", std::nullopt},
        {"fablorin-1.x-AbC123", std::nullopt},
        {"fablorin-.5-AbC123", std::nullopt},
        {"fablorin--AbC123", std::nullopt},
        {"fablorin-AbC123", std::nullopt},
        {"other-1.2-AbC123", std::nullopt},
        {"fablorin-1.2-AbC123.bak", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::runFolder::markOfName(c.name, "fablorin"), c.mark) << c.name;
}

// A run folder is removed once its run is gone, and only when it holds its run's mark, or
// nothing at all (a run killed as it made it): one of the exact name holding a file but no
// mark, another run's mark, or a mark that is a link, stays.
TEST(RunFolder, ALeftFolderGoesOnlyWithItsOwnRunsMark) {
    namespace pi = engine::processIdentity;
    testsupport::TempDir root;
    const std::string gone = "1." + std::to_string(*pi::startOf(1) + 1);  // pid 1, another start
    const std::string made = engine::runFolder::make(root.path(), "fablorin");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(testsupport::readFile(made + "/.run"), "fablorin " + pi::own() + "\n");
    struct stat st;
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const struct {
        std::string name, mark;  // mark: the text of its mark file, none when empty
        bool link;
        bool removed;
        bool take = true;  // holds a take
    } cases[] = {
        {"fablorin-" + gone + "-AbC123", "fablorin " + gone + "\n", false, true},
        {"fablorin-" + gone + "-DeF456", "", false, false},
        {"fablorin-" + gone + "-GhI789", "fablorin 1.1\n", false, false},
        {"fablorin-" + gone + "-JkL012", "fablorin " + gone + "\nmore", false, false},
        {"fablorin-" + gone + "-MnO345", "fablorin " + gone + "\n", true, false},
        {"fablorin-" + gone + "-PqR678", "", false, true, false},  // killed before its mark
        {"fablorin-" + gone + "-takes", "", false, false, false},
    };
    for (const auto& c : cases) {
        const std::string dir = root.file(c.name);
        std::filesystem::create_directories(dir);
        if (c.take) testsupport::writeFile(dir + "/1_1.wav", "a take");
        if (c.link) {
            testsupport::writeFile(root.file("mark-elsewhere"), c.mark);
            ASSERT_EQ(::symlink(root.file("mark-elsewhere").c_str(), (dir + "/.run").c_str()), 0);
        } else if (!c.mark.empty()) {
            testsupport::writeFile(dir + "/.run", c.mark);
        }
    }
    auto removed = engine::runFolder::removeLeft(root.path(), "fablorin");
    std::sort(removed.begin(), removed.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].path, root.file(cases[0].name));
    EXPECT_EQ(removed[1].path, root.file(cases[5].name));
    EXPECT_EQ(removed[0].error + removed[1].error, "");
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(root.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(made));  // this run's own
}

// Under a folder whose default ACL gives group and others write (so the umask is not applied),
// what the engine makes is still closed to their writes: folders, an atomic write, a take, the
// instance lock, an unpacked archive, a screenshot. Needs setfacl and a file system with ACLs.
TEST(Files, UnderADefaultAclThatGivesOthersWriteWhatTheEngineMakesIsClosedToThem) {
    testsupport::HeadlessApp app;
    const std::string docs = app.docs.path();
    if (!testsupport::openDefaultAcl(docs)) GTEST_SKIP() << "no setfacl, or no ACLs on this file system";
    ASSERT_TRUE(engine::Files::mkdirsAt(docs + "/a/b"));
    ASSERT_TRUE(engine::Files::writeAtomicAt(docs + "/c/settings.json", "{}"));
    ASSERT_TRUE(app->recorder().start(docs + "/12_3.wav"));
    app->advance(300);
    ASSERT_TRUE(app->recorder().stop());
    ASSERT_TRUE(engine::InstanceLock::take(docs + "/lock"));
    testsupport::writeFile(app.temp.file("c.zip"), testsupport::zipBytes({{"images/p2_pagein.png", "pic"}}));
    ASSERT_TRUE(engine::extractArchive(app.temp.file("c.zip"), docs + "/unpacked", {}));
    ASSERT_TRUE(app->screenshot(docs + "/shot.png"));
    int seen = 0;
    EXPECT_EQ(testsupport::writableByOthersBelow(docs, &seen), std::vector<std::string>{});
    EXPECT_GE(seen, 11);
}
