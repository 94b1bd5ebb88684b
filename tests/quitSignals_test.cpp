// SIGTERM, SIGINT and SIGHUP end the app within a second: a child process runs
// the headless app (or hangs), the test signals it and waits for it to end. What
// ends it is told apart by the grace period, not by how soon it ends: a busy
// machine may take longer for any of it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/ImageCache.h"
#include "platform/QuitSignals.h"
#include "scenes/PageScene.h"
#include "support/page_pictures.h"
#include "support/test_support.h"

namespace {

struct Ending {
    bool ended = false;
    int exitCode = -1;  // -1: not a normal exit
    double ms = 0;      // from the signal to the end
};

// A forked child running body(ready), which calls ready() once it is set up.
class Child {
public:
    explicit Child(const std::function<int(const std::function<void()>&)>& body) {
        if (::pipe(ready_) != 0 || ::pipe(gone_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready_[0]);
            ::close(gone_[0]);
            const int fd = ready_[1];
            const int code = body([fd] {
                const char byte = 1;
                [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
            });
            std::exit(code);  // as main returns: static clean-up included
        }
        ::close(ready_[1]);
        ::close(gone_[1]);
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(ready_[0]);
        ::close(gone_[0]);
    }
    bool started() const { return pid_ > 0; }
    bool waitReady(int ms) {
        pollfd p{ready_[0], POLLIN, 0};
        char byte;
        return ::poll(&p, 1, ms) == 1 && ::read(ready_[0], &byte, 1) == 1;
    }
    void signal(int sig) { ::kill(pid_, sig); }
    // Waits up to ms for the child to end (its end of the pipe closes with it).
    Ending waitEnd(int ms, std::chrono::steady_clock::time_point from) {
        Ending e;
        pollfd p{gone_[0], POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) return e;
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return e;
        reaped_ = true;
        e.ended = true;
        e.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        if (WIFEXITED(status)) e.exitCode = WEXITSTATUS(status);
        return e;
    }

private:
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1}, gone_[2] = {-1, -1};
    bool reaped_ = false;
};

Ending signalAndWait(Child& child, int sig, int ms) {
    const auto at = std::chrono::steady_clock::now();
    child.signal(sig);
    return child.waitEnd(ms, at);
}

// Longer than any wait here: a child with this grace period is never ended by it.
constexpr int kLongGraceMs = 600000;
// How long an end that must come is waited for.
constexpr int kEndMs = 30000;

[[noreturn]] void hang() {
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
}

// A hang-up (the terminal that started the app closed) ends it as a termination does.
TEST(QuitSignals, TermOrHangUpEndsTheLoopAtItsNextFrameWhileADecodeIsStuckAndTheSettingsStayWhole) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
        testsupport::TempDir docs;
        Child child([&docs](const std::function<void()>& ready) {
            engine::quitSignals::install(kLongGraceMs);  // so the loop's own end is what ends it
            engine::RuntimeOptions o;
            o.headless = true;
            o.resourceDir = FABLORIN_RESOURCE_DIR;
            o.documentsDir = docs.path();
            engine::Runtime rt(o);
            fablorin::Hub hub(rt);
            fablorin::PageScenes::install(hub);
            testsupport::writePagePictures(docs.path(), {4});
            engine::ImageCache::instance().setDecoder([](std::string_view, std::string&) -> SDL_Surface* { hang(); });
            fablorin::cleanGo(hub, 4, 4);
            fablorin::useJson::put(hub, "page_1", 1);
            ready();
            for (int n = 0; !rt.finished(); ++n) {
                rt.frame();
                if (n % 10 == 0) fablorin::useJson::put(hub, "page_4", n);  // settings written all along
            }
            return rt.system().exitCode();
        });
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitReady(kEndMs));
        const Ending e = signalAndWait(child, sig, kEndMs);
        ASSERT_TRUE(e.ended) << "the loop did not end after the signal";
        EXPECT_EQ(e.exitCode, 128 + sig);

        const std::string settings = testsupport::readFile(docs.file("jsonDataFile.json"));
        const auto parsed = nlohmann::json::parse(settings, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << settings;
        EXPECT_TRUE(parsed.contains("page_4"));
        for (const auto& f : std::filesystem::directory_iterator(docs.path()))
            EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
    }
}

// Started with hang-ups ignored (nohup), the app keeps ignoring them.
TEST(QuitSignals, AHangUpIgnoredAtTheStartStaysIgnored) {
    Child child([](const std::function<void()>& ready) {
        ::signal(SIGHUP, SIG_IGN);
        engine::quitSignals::install();
        struct sigaction hup {};
        sigaction(SIGHUP, nullptr, &hup);
        ready();
        return hup.sa_handler == SIG_IGN ? 0 : 1;
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitReady(kEndMs));
    const Ending e = child.waitEnd(kEndMs, std::chrono::steady_clock::now());
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.exitCode, 0) << "the hang-up is handled after all";
}

// A child whose main thread never returns once the quit signals are installed.
std::function<int(const std::function<void()>&)> stuckWithQuitSignals(int graceMs) {
    return [graceMs](const std::function<void()>& ready) {
        engine::quitSignals::install(graceMs);
        ready();
        hang();
        return 0;
    };
}

TEST(QuitSignals, IntEndsAStuckMainThreadAfterTheGracePeriod) {
    Child child(stuckWithQuitSignals(engine::quitSignals::kGraceMs));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitReady(kEndMs));
    const Ending e = signalAndWait(child, SIGINT, kEndMs);
    ASSERT_TRUE(e.ended) << "a stuck process outlived its grace period";
    EXPECT_EQ(e.exitCode, 128 + SIGINT);
    EXPECT_GE(e.ms, engine::quitSignals::kGraceMs * 0.9);
}

TEST(QuitSignals, ASecondSignalEndsTheProcessAtOnce) {
    // Its grace period outlasts the wait: only the second signal can end it.
    Child child(stuckWithQuitSignals(kLongGraceMs));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitReady(kEndMs));
    const auto at = std::chrono::steady_clock::now();
    // Two different signals: a second one of the same kind may merge with the first.
    child.signal(SIGTERM);
    child.signal(SIGINT);
    const Ending e = child.waitEnd(kEndMs, at);
    ASSERT_TRUE(e.ended) << "the second signal did not end the process at once";
    EXPECT_TRUE(e.exitCode == 128 + SIGTERM || e.exitCode == 128 + SIGINT) << e.exitCode;
}

}  // namespace
