// Files replaced off the event loop: in order, the newest content of a path
// readable at once, failures reported on the caller's thread, and nothing
// lost when the writer goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileWriter.h"
#include "platform/Files.h"
#include "support/test_support.h"

using engine::FileWriter;

namespace {

TEST(FileWriter, WritesLandInOrderAndTheNewestContentIsReadableAtOnce) {
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "on its thread" : "at once");
        testsupport::TempDir dir;
        const std::string a = dir.file("sub/a.json"), b = dir.file("b.txt");
        {
            FileWriter w(background);
            for (int i = 0; i < 50; ++i) {
                w.write(a, "a" + std::to_string(i));
                // The app reads back what it asked for, never an older file.
                const std::optional<std::string> seen = w.latest(a);
                const std::string now = seen ? *seen : testsupport::readFile(a);
                ASSERT_EQ(now, "a" + std::to_string(i));
            }
            w.write(b, "b");
            w.flush();
            EXPECT_TRUE(w.idle());
            EXPECT_FALSE(w.latest(a));
            EXPECT_EQ(testsupport::readFile(a), "a49");
            EXPECT_EQ(testsupport::readFile(b), "b");
            w.write(a, "last");
        }  // gone: the last write is done first
        EXPECT_EQ(testsupport::readFile(a), "last");
        for (const auto& f : std::filesystem::recursive_directory_iterator(dir.path()))
            EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
    }
}

TEST(FileWriter, AFailedWriteKeepsTheOldFileAndIsReportedOnTheCallersThread) {
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "on its thread" : "at once");
        testsupport::TempDir dir;
        const std::string path = dir.file("settings.json");
        testsupport::writeFile(path, "old");
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::string> errors;
        bool onCaller = true;
        FileWriter w(background);
        engine::Files::failNextWriteAfter(2);
        w.write(path, "new content", [&](const engine::Error& e) {
            errors.push_back(e.message);
            onCaller = onCaller && std::this_thread::get_id() == caller;
        });
        w.flush();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_TRUE(onCaller);
        EXPECT_EQ(testsupport::readFile(path), "old");
        // A write to a folder that cannot be made fails the same way, and the next one is fine.
        testsupport::writeFile(dir.file("plain"), "x");
        w.write(dir.file("plain/inside.json"), "y", [&](const engine::Error& e) { errors.push_back(e.message); });
        w.write(path, "newer", [&](const engine::Error& e) { errors.push_back(e.message); });
        w.flush();
        EXPECT_EQ(errors.size(), 2u);
        EXPECT_EQ(testsupport::readFile(path), "newer");
    }
}

}  // namespace
