#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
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

TEST(Files, DefaultDocumentsFolderFollowsXdg) {
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(engine::Files::defaultDocumentsDir("fablorin"), "/tmp/xdg-test/fablorin");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/reader", 1);
    EXPECT_EQ(engine::Files::defaultDocumentsDir("fablorin"), "/home/reader/.local/share/fablorin");
}
