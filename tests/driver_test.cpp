// The headless driver fails loudly: a failed, unknown or unrun step is an error naming it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "platform/Driver.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "support/test_support.h"

TEST(Driver, FailedUnknownAndUnrunStepsAreErrorsThatSayWhich) {
    struct Case {
        const char* steps;
        std::vector<std::string> ran;  // the marks the run reached
        const char* error;             // empty: succeeds
    };
    const std::vector<Case> cases{
        {"mark a; wait 10; mark b", {"a", "b"}, ""},
        {"mark a; alert 1; mark b", {"a"}, "step 2 \"alert 1\": no open alert"},
        {"mark a; wait 10; bogus 3; mark b", {}, "step 3 \"bogus 3\": unknown step bogus"},
        {"mark a; tap 1; mark b", {"a"}, "step 2 \"tap 1\": tap X Y"},
        {"mark a; end; mark b; mark c", {"a"}, "the app ended during step 2 \"end\"; not run: mark b; mark c"},
        {"mark a; end", {"a"}, ""},
        {"mark a; close; mark b", {"a"}, "the app ended during step 2 \"close\"; not run: mark b"},
        {"mark a; close", {"a"}, ""},
        {"mark a; quit; mark b", {"a"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        testsupport::HeadlessApp app;
        engine::Driver driver(*app);
        std::vector<std::string> ran;
        driver.addStep("mark", [&](const std::vector<std::string>& a) {
            ran.push_back(a.at(1));
            return engine::okStatus();
        });
        driver.addStep("end", [&](const std::vector<std::string>&) {
            app->system().exitNow(0);
            return engine::okStatus();
        });
        driver.addStep("close", [&](const std::vector<std::string>&) {
            app->system().requestClose();  // as the exit question's OK and the installer do
            return engine::okStatus();
        });
        engine::Status s = driver.run(c.steps);
        EXPECT_EQ(ran, c.ran);
        if (*c.error == '\0') {
            EXPECT_TRUE(s) << s.error();
        } else {
            ASSERT_FALSE(s);
            EXPECT_EQ(s.error(), c.error);
        }
    }
}

// A close request ends a wait where it comes, and the steps after it are not run.
TEST(Driver, ACloseRequestDuringAWaitEndsTheRun) {
    testsupport::HeadlessApp app;
    engine::Driver driver(*app);
    app->timers().after(300, [&] { app->system().requestClose(); });
    const engine::Status s = driver.run("wait 5000; wait 10");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "the app ended during step 1 \"wait 5000\"; not run: wait 10");
    EXPECT_LT(app->now(), 300 + 2 * engine::Runtime::kFrameMs);
}

// memory prints the kernel's figures for the process; with reset the peak starts again from
// what is resident, so a later peak counts only what came after.
TEST(Driver, MemoryPrintsTheResidentMemoryAndItsPeakAndResetsThePeak) {
    testsupport::HeadlessApp app;
    engine::Driver driver(*app);
    engine::LogCapture log;
    auto figures = [&log](double& now, double& peak) {
        const std::string& line = log.lines().back();
        return std::sscanf(line.c_str(), "memory : resident %lf MB, peak %lf MB", &now, &peak) == 2;
    };
    double now = 0, peak = 0;
    {
        // 64 MB touched, resident for a moment; mapped straight from the system, so that letting
        // it go returns it whatever the allocator (a sanitizer's keeps freed blocks).
        constexpr std::size_t kBig = 64u << 20;
        void* big = ::mmap(nullptr, kBig, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(big, MAP_FAILED);
        std::memset(big, 1, kBig);
        ASSERT_TRUE(driver.run("memory"));
        ASSERT_TRUE(figures(now, peak));
        EXPECT_GE(now, 64);
        ::munmap(big, kBig);
    }
    ASSERT_TRUE(driver.run("memory reset"));
    ASSERT_TRUE(figures(now, peak));
    EXPECT_GE(peak, now + 32);  // the 64 MB let go, still in the peak
    ASSERT_TRUE(driver.run("memory"));
    ASSERT_TRUE(figures(now, peak));
    EXPECT_LT(peak, now + 32);  // counted afresh from the reset
    const engine::Status s = driver.run("memory later");
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("memory [reset]"), std::string::npos) << s.error();
}

// wait-log runs frames until a line printed after the step starts holds the text, bounded;
// every line still reaches the sink.
TEST(Driver, WaitLogRunsUntilALineHoldsTheTextAndIsBounded) {
    testsupport::HeadlessApp app;
    engine::Driver driver(*app);
    engine::LogCapture log;
    engine::logLine("book", "done before the wait");
    app->timers().after(3000, [] { engine::logLine("book", "done at 3000"); });
    ASSERT_TRUE(driver.run("wait-log 10000 done at"));
    EXPECT_GE(app->now(), 3000);
    EXPECT_LT(app->now(), 3000 + engine::Runtime::kFrameMs + 1);
    EXPECT_TRUE(log.contains("book : done at 3000"));
    const engine::Status s = driver.run("wait-log 500 never seen");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "step 1 \"wait-log 500 never seen\": no line with \"never seen\" in 500 ms");
    EXPECT_GE(app->now(), 3500);
    engine::logLine("book", "after the watch");
    EXPECT_TRUE(log.contains("after the watch"));  // the sink is back
}

// With a window the steps' frames run back to back: a line that comes after half a second of
// real time (as a download's does) is still waited for, wait-log's limit being real ms there.
TEST(Driver, WithAWindowWaitLogWaitsInRealTime) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    testsupport::TempDir docs, temp;
    engine::Runtime rt(testsupport::windowOptions(docs, temp, 320, 200));
    ASSERT_TRUE(rt.backend().realTime()) << "no window opened";
    engine::Driver driver(rt);
    std::thread late([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        engine::logLine("worker", "late line");
    });
    const engine::Status s = driver.run("wait-log 30000 late line");
    late.join();
    EXPECT_TRUE(s) << s.error();
}

TEST(Driver, TheAppExitsNonZeroWithALineWhenAStepFails) {
    testsupport::TempDir docs;
    struct Case {
        std::string steps, line;
    };
    const std::vector<Case> cases{
        {"wait 100; alert 1; dump " + docs.file("a.txt"), "driver : step 2 \"alert 1\": no open alert"},
        // No server: the first download fails and the app ends after its message.
        {"wait 5000; dump " + docs.file("b.txt"), "driver : the app ended during step 1 \"wait 5000\"; not run: dump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string out = docs.file("out.txt");
        const std::string cmd = std::string(FABLORIN_BINARY) + " --headless --documents " + docs.file("d") +
                                " --steps \"" + c.steps + "\" > " + out + " 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_NE(testsupport::readFile(out).find(c.line), std::string::npos) << testsupport::readFile(out);
    }
    EXPECT_FALSE(std::filesystem::exists(docs.file("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(docs.file("b.txt")));
}

// The pinch step moves two fingers apart on a level line.
TEST(Driver, PinchMovesTwoFingersOnALevelLine) {
    testsupport::HeadlessApp app;
    auto surface = engine::newRect(&app->stage(), 640, 400, 1280, 800);
    std::map<int, std::vector<engine::TouchEvent>> seen;
    surface->addTouchListener([&](const engine::TouchEvent& e) {
        seen[e.id].push_back(e);
        return true;
    });
    engine::Driver driver(*app);
    ASSERT_TRUE(driver.run("pinch 640 400 100 300 200"));
    ASSERT_EQ(seen.size(), 2u);
    for (int id : {1, 2}) {
        const auto& events = seen[id];
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front().phase, engine::TouchEvent::Phase::Began);
        EXPECT_EQ(events.back().phase, engine::TouchEvent::Phase::Ended);
        const float side = id == 1 ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(events.front().x, 640 + side * 50);
        EXPECT_FLOAT_EQ(events.back().x, 640 + side * 150);
        for (const auto& e : events) EXPECT_FLOAT_EQ(e.y, 400);
    }
    EXPECT_FALSE(driver.run("pinch 1 2 3"));
}
