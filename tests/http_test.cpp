/*
 * Runs the engine's downloads against a small HTTP server on the loopback address and checks their
 * events, log lines and files. The fixture starts the server with one path for each behaviour:
 * sound bodies, redirects, error answers, and bodies that stop, stall, trickle or go on without
 * end. A test builds a request, and the fetch helper drives the app's loop while a callback
 * collects the events into a Run, which is then judged by its last event and its counts. Handlers
 * that wait share one flag under a lock, which the fixture's destructor sets before the server is
 * taken down.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/Log.h"
#include "support/loopback_server.h"
#include "support/test_support.h"

using engine::DownloadEvent;
using Phase = engine::DownloadEvent::Phase;

namespace {

std::string randomBytes(std::size_t n, unsigned seed) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

std::vector<std::string> listFolder(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code a folder that does not exist gives an empty list instead of an
    // exception. The tests for failed downloads rely on that, as the folder may not have been
    // made.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    // A directory is read in no particular order, so the names are sorted to be compared with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

class Http : public ::testing::Test {
protected:
    // 1048576 bytes, the length that the declared sizes, bounds and free space below are measured
    // against.
    static constexpr std::size_t kSize = 1 << 20;
    const std::string body_ = randomBytes(kSize, 7);
    // Ends the stalling handlers (at the end of the test, or after 5 s).
    std::mutex releaseLock_;
    std::condition_variable released_;
    bool release_ = false;

    // Asks without waiting, for the endless handlers, which look at the flag before each block.
    bool released() {
        std::lock_guard<std::mutex> lock(releaseLock_);
        return release_;
    }

    void waitForRelease() {
        std::unique_lock<std::mutex> lock(releaseLock_);
        // The condition covers a release that came before the wait. The five seconds are longer
        // than the 3000 ms a fetch runs for, so the client's own limit is what ends a stalled
        // download.
        released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
    }

    // Declared after the body, the lock and the flag, because its handlers use them from other
    // threads: members are destroyed in reverse order, so the server goes first.
    testsupport::LoopbackServer server_{[this](httplib::Server& s) {
        s.Get("/file.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body_.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         // The library calls a provider again with the next offset
                                         // until the declared length has been sent, so a block may
                                         // be shorter than what is asked for. Blocks of at most 64
                                         // KB give the client several progress events.
                                         sink.write(body_.data() + offset, std::min<std::size_t>(length, 64 << 10));
                                         return true;
                                     });
        });
        s.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](std::size_t offset, httplib::DataSink& sink) {
                                                 // Without a declared length the handler itself has
                                                 // to say where the body ends. Blocks of 100000 bytes
                                                 // make eleven for this body, the last one of 48576.
                                                 if (offset >= body_.size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 sink.write(body_.data() + offset,
                                                            std::min<std::size_t>(body_.size() - offset, 100000));
                                                 return true;
                                             });
        });
        // No declared length and no end: 64 KB blocks until released (at most 256 MB).
        s.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](std::size_t offset, httplib::DataSink& sink) {
                                                 // Returning false breaks the answer off instead of
                                                 // ending it properly, so the client can't take the
                                                 // body for a complete one.
                                                 if (offset >= (std::size_t{256} << 20) || released()) return false;
                                                 sink.write(body_.data(), 64 << 10);
                                                 return true;
                                             });
        });
        // Neither a declared length nor chunks: the body ends with the connection, here never.
        s.Get("/endless-unsized", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider("application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= (std::size_t{256} << 20) || released()) return false;
                sink.write(body_.data(), 64 << 10);
                return true;
            });
        });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
        s.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
            // The text for a missing header tells a request that sent no agent from one that sent
            // an empty one.
            res.set_content(req.has_header("User-Agent") ? req.get_header_value("User-Agent") : "(none)", "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/file.bin"); });
        // Redirects to itself, so the client's limit on redirects is what ends it.
        s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // Leads from HTTP to a local file, which the client has to refuse although the first
        // address was a permitted one.
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
        s.Get("/404", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Get("/500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        s.Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body_.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // Sends blocks at 0, 100000 and 200000, then breaks off:
                                         // 300000 of the 1048576 declared bytes arrive.
                                         if (offset >= 300000) return false;  // closes the connection
                                         sink.write(body_.data() + offset, 100000);
                                         return true;
                                     });
        });
        s.Get("/stall-body", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body_.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The first call sends 50000 bytes, so the client has its
                                         // headers and a part of the body before the silence
                                         // begins.
                                         if (offset > 0) {
                                             waitForRelease();
                                             return false;
                                         }
                                         sink.write(body_.data(), 50000);
                                         return true;
                                     });
        });
        // 100 bytes every 10 ms (about 10 KB/s) until released.
        s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body_.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         std::unique_lock<std::mutex> lock(releaseLock_);
                                         // The wait is both the 10 ms pause between blocks and the
                                         // way out: it gives true as soon as the flag is set, and
                                         // the body then breaks off.
                                         if (released_.wait_for(lock, std::chrono::milliseconds(10),
                                                                [this] { return release_; }))
                                             return false;
                                         sink.write(body_.data() + offset, 100);
                                         return true;
                                     });
        });
        // Declares a petabyte, and would send it.
        s.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
            // 2 to the power of 50 is the 1125899906842624 that the expected messages name. The
            // offset is ignored and the same 64 KB are sent again and again.
            res.set_content_provider(std::size_t{1} << 50, "application/octet-stream",
                                     [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write(body_.data(), 65536);
                                         return true;
                                     });
        });
        s.Get("/stall-head", [this](const httplib::Request&, httplib::Response& res) {
            // Waits before anything of the answer is set, so the client gets no status line and no
            // headers in the meantime.
            waitForRelease();
            res.set_content("late", "text/plain");
        });
    }};

    // The body of a destructor runs before the members are destroyed. The flag is therefore set
    // while the server still exists, and its waiting handlers can return instead of holding up the
    // shutdown.
    ~Http() override {
        {
            std::lock_guard<std::mutex> lock(releaseLock_);
            release_ = true;
        }
        released_.notify_all();
    }

    struct Run {
        std::vector<DownloadEvent> events;
        // A download is over when its latest event is Ended or Error. An event that wrongly
        // followed one of these would make this false again. The test for emptiness comes first
        // because back() needs an element.
        bool finished() const {
            return !events.empty() && (events.back().phase == Phase::Ended || events.back().phase == Phase::Error);
        }
        int count(Phase p) const {
            return static_cast<int>(std::count_if(events.begin(), events.end(), [p](const auto& e) { return e.phase == p; }));
        }
    };

    // Returns whatever was collected, also when 3000 ms pass without an end, so a test checks
    // finished() before it relies on the last event.
    Run fetch(testsupport::HeadlessApp& app, engine::DownloadRequest req) {
        Run run;
        app->http().download(std::move(req), [&run](const DownloadEvent& e) { run.events.push_back(e); });
        app->runUntil([&] { return run.finished(); }, 3000);
        app->advance(100);  // nothing may follow the last event
        return run;
    }

    // The folder lies in the app's own temporary directory, so each new app starts without files
    // from an earlier download.
    engine::DownloadRequest request(testsupport::HeadlessApp& app, const std::string& url) {
        // A progress event for every block: the loopback transfer is quick.
        return {.url = url, .folder = app.temp.file("dl"), .fileName = "file.bin", .progressEveryMs = 0,
                .progress = true};
    }
};

}  // namespace

TEST_F(Http, DownloadReportsProgressInOrderAndSavesTheExactBytes) {
    testsupport::HeadlessApp app;
    Run run = fetch(app, request(app, server_.url("/file.bin")));
    ASSERT_TRUE(run.finished());
    // Four is the least a good run can have: Began, two Progress events and Ended.
    ASSERT_GE(run.events.size(), 4u);
    EXPECT_EQ(run.events.front().phase, Phase::Began);
    EXPECT_EQ(run.events.front().estimated, static_cast<long long>(kSize));
    long long last = 0;
    // Goes over the events between the first and the last. Each must be a Progress event with more
    // bytes than the one before, so a repeated count fails as well.
    for (std::size_t i = 1; i + 1 < run.events.size(); ++i) {
        const auto& e = run.events[i];
        EXPECT_EQ(e.phase, Phase::Progress);
        EXPECT_GT(e.bytes, last);
        EXPECT_EQ(e.estimated, static_cast<long long>(kSize));
        last = e.bytes;
    }
    EXPECT_GE(run.count(Phase::Progress), 2);
    // The last progress event has to report the whole body, not the state one block earlier.
    EXPECT_EQ(last, static_cast<long long>(kSize));
    const auto& end = run.events.back();
    EXPECT_EQ(end.phase, Phase::Ended);
    EXPECT_EQ(end.status, 200);
    EXPECT_EQ(end.fileName, "file.bin");
    EXPECT_EQ(end.folder, app.temp.file("dl"));
    EXPECT_EQ(end.path, app.temp.file("dl/file.bin"));
    EXPECT_EQ(testsupport::readFile(end.path), body_);
    // One name in the folder also shows that no temporary file is left beside the saved one.
    EXPECT_EQ(listFolder(app.temp.file("dl")), std::vector<std::string>{"file.bin"});
}

TEST_F(Http, ProgressEventsOnlyWhenAskedFor) {
    testsupport::HeadlessApp app;
    // Covers a request that leaves the choice open and one that says no: both must give Began and
    // Ended without progress between them.
    for (std::optional<bool> asked : {std::optional<bool>{}, std::optional<bool>{false}}) {
        auto req = request(app, server_.url("/file.bin"));
        req.progress = asked;
        Run run = fetch(app, req);
        ASSERT_TRUE(run.finished());
        EXPECT_EQ(run.count(Phase::Progress), 0);
        EXPECT_EQ(run.count(Phase::Began), 1);
        EXPECT_EQ(run.events.back().phase, Phase::Ended);
        EXPECT_EQ(testsupport::readFile(run.events.back().path), body_);
    }
}

TEST_F(Http, TheRequestsUserAgentIsSentAndNoneWhenItIsEmpty) {
    for (const std::string agent : {"fablorin", ""}) {
        testsupport::HeadlessApp app;
        auto req = request(app, server_.url("/agent"));
        req.userAgent = agent;
        Run run = fetch(app, req);
        ASSERT_TRUE(run.finished()) << agent;
        // The server answers with the agent it was sent, so the saved file shows what went over
        // the wire.
        EXPECT_EQ(testsupport::readFile(app.temp.file("dl/file.bin")), agent.empty() ? "(none)" : agent);
    }
}

TEST_F(Http, UnknownSizesRedirectsAndEmptyBodiesSucceed) {
    struct Case {
        std::string path;
        long long estimated;
        std::size_t bytes;
    };
    // An unknown length is reported as -1, which keeps it apart from the 0 of an empty body. After
    // a redirect the estimate is that of the final answer, and there is one Began for the whole
    // chain.
    for (const auto& c : std::vector<Case>{{"/chunked", -1, kSize}, {"/redirect", kSize, kSize}, {"/empty", 0, 0}}) {
        testsupport::HeadlessApp app;
        Run run = fetch(app, request(app, server_.url(c.path)));
        ASSERT_TRUE(run.finished()) << c.path;
        EXPECT_EQ(run.events.front().phase, Phase::Began) << c.path;
        EXPECT_EQ(run.events.front().estimated, c.estimated) << c.path;
        EXPECT_EQ(run.events.back().phase, Phase::Ended) << c.path;
        EXPECT_EQ(run.count(Phase::Ended), 1) << c.path;
        // With 0 bytes the expected text is empty, and readFile alone could give that for the
        // empty body, so the Ended event above is the firmer evidence there.
        EXPECT_EQ(testsupport::readFile(app.temp.file("dl/file.bin")), body_.substr(0, c.bytes)) << c.path;
    }
}

TEST_F(Http, EveryFailureEndsInOneErrorAndLeavesNoFile) {
    struct Case {
        std::string url;
        int status;
        std::string reason;  // a part of it
    };
    // A port with no listener, so the connection itself is refused and no HTTP answer comes.
    const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/file.bin";
    // The status is given when the answer itself is the failure, as for 404 and 500. A transfer
    // that breaks later has 0, even where the headers had arrived, as with the cut body. The
    // reason without its first letter matches a message that writes that word with a capital or
    // without.
    const std::vector<Case> cases = {
        {server_.url("/404"), 404, "HTTP status 404"},
        {server_.url("/500"), 500, "HTTP status 500"},
        {server_.url("/cut"), 0, "partial"},
        {server_.url("/stall-body"), 0, "no data for 300 ms"},
        {server_.url("/stall-head"), 0, "no data for 300 ms"},
        {refused, 0, "connect"},
        {server_.url("/loop"), 0, "redirect"},
        {server_.url("/to-file"), 0, "rotocol"},
        {"file:///etc/hostname", 0, "rotocol"},
    };
    for (const auto& c : cases) {
        testsupport::HeadlessApp app;
        auto req = request(app, c.url);
        // Well below the 3000 ms of fetch and the 5 s of the stalling handlers, so the client is
        // the first to give up.
        req.stallTimeoutMs = 300;
        req.maxRedirects = 5;
        engine::LogCapture log;
        Run run = fetch(app, req);
        ASSERT_TRUE(run.finished()) << c.url;
        // The logged line must carry the address asked for and the very reason given in the event.
        EXPECT_TRUE(log.contains("download : " + c.url + ": " + run.events.back().reason)) << c.url;
        EXPECT_EQ(run.count(Phase::Error), 1) << c.url;
        EXPECT_EQ(run.count(Phase::Ended), 0) << c.url;
        EXPECT_EQ(run.events.back().phase, Phase::Error) << c.url;
        EXPECT_EQ(run.events.back().status, c.status) << c.url;
        EXPECT_NE(run.events.back().reason.find(c.reason), std::string::npos) << c.url << ": " << run.events.back().reason;
        // A fresh app has an empty folder, so any name found here would be a partial file left by
        // this download.
        EXPECT_TRUE(listFolder(app.temp.file("dl")).empty()) << c.url;
    }
}

// A trickle gives up by the low-speed limit, and a size the folder has no room
// for before any of the body is taken; one error each, its line, no file.
TEST_F(Http, GivesUpOnATrickleAndOnASizeWithoutRoom) {
    struct Case {
        const char* name;
        std::string path;
        std::function<void(engine::DownloadRequest&)> change;
        std::string reason;
    };
    // The trickle sends about 10000 bytes a second, a tenth of the limit set here, but it is not
    // silent, so the stall limit would not catch it. The second case offers 1000 free bytes for a
    // body of 1048576.
    const std::vector<Case> cases = {
        {"trickle", "/trickle",
         [](engine::DownloadRequest& r) {
             r.lowSpeedBytesPerSecond = 100000;
             r.lowSpeedWindowMs = 200;
         },
         "slower than 100000 bytes/s for 200 ms"},
        {"no room for the declared size", "/file.bin",
         [](engine::DownloadRequest& r) { r.freeBytes = [](const std::string&) { return std::uint64_t{1000}; }; },
         "the answer declares 1048576 bytes"},
        {"a petabyte declared", "/huge", [](engine::DownloadRequest&) {}, "the answer declares 1125899906842624 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessApp app;
        auto req = request(app, server_.url(c.path));
        c.change(req);
        engine::LogCapture log;
        Run run = fetch(app, req);
        ASSERT_TRUE(run.finished());
        EXPECT_EQ(run.count(Phase::Error), 1);
        EXPECT_EQ(run.events.back().phase, Phase::Error);
        EXPECT_NE(run.events.back().reason.find(c.reason), std::string::npos) << run.events.back().reason;
        EXPECT_TRUE(log.contains("download : " + server_.url(c.path) + ": " + run.events.back().reason));
        EXPECT_TRUE(listFolder(app.temp.file("dl")).empty());
        // The trickle is left out because some of its body does arrive before the window of 200 ms
        // has passed, so it may report progress.
        if (c.path != "/trickle") {
            EXPECT_EQ(run.count(Phase::Progress), 0);  // refused before the body
        }
    }
    // The trickle at the default limit (2 KB/s over 30 s) goes on.
    testsupport::HeadlessApp app;
    Run run;
    const auto id = app->http().download(request(app, server_.url("/trickle")),
                                         [&run](const DownloadEvent& e) { run.events.push_back(e); });
    // Twenty blocks at 10 ms or more apart show that a slow transfer is let run when the request
    // sets no stricter limit.
    ASSERT_TRUE(app->runUntil([&] { return run.count(Phase::Progress) >= 20; }, 3000));
    EXPECT_FALSE(run.finished());
    // The run is declared after the app and so is destroyed before it. Cancelling first keeps the
    // callback from writing into a run that is gone.
    app->http().cancel(id);
}

// A body must leave the larger of 1 MB and a tenth of itself free: a declared
// size is checked before its body, a body of no declared length block by
// block on a disk it fills (the fake counts what the folder holds). A body
// stopped for room is a no-room failure with its line, and leaves no file.
// A body longer than the request's bound stops so too, checked first: one that
// declares more before its body, one of no declared length (chunked, or ending
// with the connection) at the block that would pass the bound. That is no lack
// of room, also on a small disk; a body of the bound's length is saved.
TEST_F(Http, ABodyStopsAtItsBoundOrBeforeItWouldLeaveLessThanItsMarginFree) {
    // Called with a size, this gives the function a request asks for free space, so each case has
    // a disk of its own.
    const auto disk = testsupport::smallDisk;
    struct Case {
        const char* name;
        std::string path;
        std::function<std::uint64_t(const std::string&)> freeBytes;  // empty: the disk's own
        std::string reason;                                          // empty: saved
        // 0 stands for a body without a bound, as in the first cases. The checks below also use it
        // to tell a lack of room from a body that is too long.
        std::uint64_t maxBytes = 0;
    };
    const std::uint64_t mb = 1u << 20;
    // The 1 MB body needs its own length and a margin of 1 MB: a disk of 2 MB and a byte takes it,
    // one a byte short of 2 MB does not. The tenth outgrows 1 MB once a body passes 10 MB, so on
    // 40 MB the endless body stops near 36 MB, with a margin no fixed number can name.
    const std::vector<Case> cases = {
        {"declared, with the margin free", "/file.bin", disk(2 * mb + 1), ""},
        {"declared, the margin short", "/file.bin", disk(2 * mb - 1), "the answer declares 1048576 bytes"},
        {"no declared length, room", "/chunked", disk(2 * mb + 200000), ""},
        {"no declared length, the margin short", "/chunked", disk(2 * mb - 200000), "would leave less than 1048576 bytes free"},
        {"no declared length and no end", "/endless", disk(8 * mb), "would leave less than 1048576 bytes free"},
        {"no end, a margin of a tenth", "/endless", disk(40 * mb), "bytes free"},
        {"chunked and endless, a bound", "/endless", {}, "stopped after ", 4 * mb},
        {"unsized and endless, a bound", "/endless-unsized", {}, "stopped after ", 4 * mb},
        {"endless, a bound, on a disk of 40 MB", "/endless", disk(40 * mb), "stopped after ", 4 * mb},
        {"a petabyte declared, a bound", "/huge", {}, "the answer declares 1125899906842624 bytes", 200 * mb},
        {"a petabyte declared, a bound, on a small disk", "/huge", disk(8 * mb), "the answer declares 1125899906842624 bytes",
         200 * mb},
        {"declared, a byte over the bound", "/file.bin", {}, "the answer declares 1048576 bytes", kSize - 1},
        {"chunked, a byte over the bound", "/chunked", {}, "stopped after ", kSize - 1},
        {"declared, as long as the bound", "/file.bin", {}, "", kSize},
        {"chunked, as long as the bound", "/chunked", {}, "", kSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessApp app;
        auto req = request(app, server_.url(c.path));
        req.freeBytes = c.freeBytes;
        req.maxBytes = c.maxBytes;
        engine::LogCapture log;
        Run run = fetch(app, req);
        ASSERT_TRUE(run.finished());
        const DownloadEvent& last = run.events.back();
        // An empty reason means the body is saved whole. These cases end here, as the rest checks
        // failures.
        if (c.reason.empty()) {
            EXPECT_EQ(last.phase, Phase::Ended) << last.reason;
            EXPECT_EQ(last.bytes, static_cast<long long>(kSize));
            continue;
        }
        EXPECT_EQ(last.phase, Phase::Error);
        // The two marks exclude each other. A request with a bound must be reported as too long
        // also on the small disks, which shows that the bound is tested before the room.
        EXPECT_EQ(last.noRoom, c.maxBytes == 0);
        EXPECT_EQ(last.tooLong, c.maxBytes != 0);
        EXPECT_NE(last.reason.find(c.reason), std::string::npos) << last.reason;
        EXPECT_TRUE(log.contains("download : " + server_.url(c.path) + ": " + last.reason));
        EXPECT_TRUE(listFolder(app.temp.file("dl")).empty());
        if (c.maxBytes != 0) {
            EXPECT_NE(last.reason.find(", more than the " + std::to_string(c.maxBytes) + " bytes a body may have"),
                      std::string::npos)
                << last.reason;
            // The block that would pass the bound is not counted, so the bytes reported stay
            // within it.
            EXPECT_LE(last.bytes, static_cast<long long>(c.maxBytes));
            if (c.path == "/huge" || c.path == "/file.bin") {
                EXPECT_EQ(run.count(Phase::Progress), 0);  // refused before the body
            } else {
                // The other side of the same check: with a bound of 4 MB the body must have got
                // beyond 3.5 MB, so it was not stopped far too early.
                EXPECT_GT(last.bytes + (512 << 10), static_cast<long long>(c.maxBytes)) << "stopped within a block";
            }
        } else if (c.path == "/endless") {
            // It stopped with the margin of what it had left free, not at the disk's end.
            const std::uint64_t capacity = c.freeBytes(app.temp.file("dl"));
            // The folder is empty again after the failure, so the fake disk reports its full size
            // as free and that can serve as the capacity.
            const auto got = static_cast<std::uint64_t>(last.bytes);
            // What was taken and its margin must fit on the disk: at 8 MB the body may have
            // reached 7 MB at most.
            EXPECT_LE(got + std::max<std::uint64_t>(mb, got / 10), capacity);
            // One more megabyte would no longer have fitted. At 8 MB this asks for at least 6 MB,
            // so a download that stops too soon fails here.
            EXPECT_GE(got + std::max<std::uint64_t>(mb, got / 10) + mb, capacity) << got;  // within a block
        }
    }
}

TEST_F(Http, AFailedDownloadKeepsTheFileItWouldHaveReplaced) {
    testsupport::HeadlessApp app;
    // Stands under the name the download is to be saved as, so a transfer written straight over it
    // would destroy it.
    testsupport::writeFile(app.temp.file("dl/file.bin"), "the old archive");
    Run run = fetch(app, request(app, server_.url("/cut")));
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(run.events.back().phase, Phase::Error);
    EXPECT_EQ(testsupport::readFile(app.temp.file("dl/file.bin")), "the old archive");
    // The partial file of the failed transfer is gone, and the old one is all that is left.
    EXPECT_EQ(listFolder(app.temp.file("dl")), std::vector<std::string>{"file.bin"});
    // The same request with a sound body does replace the old file, so it was kept because of the
    // failure and not because it existed.
    run = fetch(app, request(app, server_.url("/file.bin")));
    EXPECT_EQ(run.events.back().phase, Phase::Ended);
    EXPECT_EQ(testsupport::readFile(app.temp.file("dl/file.bin")), body_);
}

TEST_F(Http, CancelStopsEventsAndRemovesThePartialFile) {
    testsupport::HeadlessApp app;
    Run run;
    auto req = request(app, server_.url("/stall-body"));
    const auto id = app->http().download(req, [&run](const DownloadEvent& e) { run.events.push_back(e); });
    EXPECT_TRUE(app->http().isActive(id));
    // Waits for Began so that the cancel meets a transfer under way. The server sends 50000 bytes
    // and then falls silent, so the download can't end by itself first.
    ASSERT_TRUE(app->runUntil([&] { return run.count(Phase::Began) == 1; }, 2000));
    app->http().cancel(id);
    app->http().cancel(id);  // twice is harmless
    // An id that was not given out here has to be ignored as well.
    app->http().cancel(12345);
    EXPECT_FALSE(app->http().isActive(id));
    // Counted right after the cancel: from here on not one event may come, not even an Error for
    // the broken transfer.
    const std::size_t seen = run.events.size();
    // The partial file may go a little after cancel returns, so the loop runs until the folder is
    // empty instead of checking at once.
    EXPECT_TRUE(app->runUntil([&] { return listFolder(app.temp.file("dl")).empty(); }, 2000));
    app->advance(500);
    EXPECT_EQ(run.events.size(), seen);
    EXPECT_TRUE(listFolder(app.temp.file("dl")).empty());
}

TEST_F(Http, TwoDownloadsRunSideBySide) {
    testsupport::HeadlessApp app;
    Run a, b;
    auto ra = request(app, server_.url("/file.bin"));
    auto rb = request(app, server_.url("/chunked"));
    // Both save into the same folder, so they need different names to keep their files apart.
    rb.fileName = "other.bin";
    app->http().download(ra, [&a](const DownloadEvent& e) { a.events.push_back(e); });
    app->http().download(rb, [&b](const DownloadEvent& e) { b.events.push_back(e); });
    ASSERT_TRUE(app->runUntil([&] { return a.finished() && b.finished(); }, 3000));
    EXPECT_EQ(a.events.back().phase, Phase::Ended);
    EXPECT_EQ(b.events.back().phase, Phase::Ended);
    // Comparing both files whole would show blocks of one transfer that had landed in the other's
    // file.
    EXPECT_EQ(testsupport::readFile(app.temp.file("dl/file.bin")), body_);
    EXPECT_EQ(testsupport::readFile(app.temp.file("dl/other.bin")), body_);
}

