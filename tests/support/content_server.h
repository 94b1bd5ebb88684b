// A content server on 127.0.0.1 for download tests: answers set per path
// (a body, a status, a slow body, a body that stalls), a record of the paths
// asked for, and zip archives made in memory.
#pragma once
#include <zip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.h"
#include "support/test_support.h"

namespace testsupport {

struct ZipEntry {
    std::string name, data;
    bool store = true;  // no compression
};

// The ids of the 40 books, book 1 first.
inline std::vector<std::string> bookIds() {
    std::vector<std::string> ids;
    for (int b = 1; b <= 36; ++b) ids.push_back((b < 10 ? "qm_r_b0" : "qm_r_b") + std::to_string(b));
    for (int b = 37; b <= 40; ++b) ids.push_back("qm_r_0_" + std::to_string(b - 36) + "_b" + std::to_string(b));
    return ids;
}

// The marker clips of every book but those listed: what makes a whole-content archive content.
inline std::vector<ZipEntry> bookMarkerEntries(const std::vector<std::string>& except = {}) {
    std::vector<ZipEntry> out;
    for (const auto& id : bookIds()) {
        bool skip = false;
        for (const auto& e : except) skip = skip || e == id;
        if (!skip) out.push_back({"effect/" + id + "/p3_en_1.mp3", "marker " + id});
    }
    return out;
}

// The bytes of a zip archive holding the entries in order (names as given, unchecked).
inline std::string zipBytes(const std::vector<ZipEntry>& entries) {
    if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');  // libzip writes no empty archive
    TempDir dir;
    const std::string path = dir.file("a.zip");
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return {};
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        const zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        if (i >= 0 && e.store) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) return {};
    return readFile(path);
}

class ContentServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        // Trickle: 50 bytes every 10 ms (5 KB/s). Endless: the body again and
        // again in chunks (at most 256 MB, until the server goes); Unsized: so with
        // neither chunks nor a length (the body ends with the connection); Huge: so,
        // declaring 10^15 bytes.
        // HeldBack: a byte every 5 ms until letGo(), then the rest as Slow, so that
        // the download is still running however many frames the test runs first.
        enum Kind { Whole, Slow, Stall, Chunked, Trickle, Endless, Unsized, Huge, HeldBack } kind = Whole;
    };

    ContentServer() = default;
    ~ContentServer() { release_ = true; }
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    void set(const std::string& path, Answer a) {
        std::lock_guard<std::mutex> lock(m_);
        answers_[path] = std::move(a);
    }
    std::vector<std::string> asked() const {
        std::lock_guard<std::mutex> lock(m_);
        return asked_;
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    // Downloads held back go on at their pace.
    void letGo() { letGo_ = true; }

private:
    static constexpr std::size_t kChunk = 32 << 10;

    void answer(const httplib::Request& req, httplib::Response& res) {
        Answer a;
        {
            std::lock_guard<std::mutex> lock(m_);
            asked_.push_back(req.path);
            auto it = answers_.find(req.path);
            if (it == answers_.end()) {
                res.status = 404;
                res.set_content("not here", "text/plain");
                return;
            }
            a = it->second;
        }
        res.status = a.status;
        auto body = std::make_shared<std::string>(std::move(a.body));
        switch (a.kind) {
            case Answer::Whole: res.set_content(*body, "application/zip"); break;
            case Answer::Slow:
                res.set_content_provider(body->size(), "application/zip",
                                         [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(8));
                                             sink.write(body->data() + offset, std::min(kChunk, body->size() - offset));
                                             return true;
                                         });
                break;
            case Answer::Chunked:
                res.set_chunked_content_provider("application/zip", [body](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(8));
                    sink.write(body->data() + offset, std::min(kChunk, body->size() - offset));
                    return true;
                });
                break;
            case Answer::Endless:
                res.set_chunked_content_provider("application/zip", again(body));
                break;
            case Answer::Unsized: res.set_content_provider("application/zip", again(body)); break;
            case Answer::Huge:
                res.set_content_provider(std::size_t{1'000'000'000'000'000}, "application/zip",
                                         [again = again(body)](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             return again(offset, sink);
                                         });
                break;
            case Answer::HeldBack:
                res.set_content_provider(body->size(), "application/zip",
                                         [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             const bool held = !letGo_ && !release_;
                                             std::this_thread::sleep_for(std::chrono::milliseconds(held ? 5 : 8));
                                             const std::size_t n = held ? 1 : kChunk;
                                             sink.write(body->data() + offset, std::min(n, body->size() - offset - (held ? 1 : 0)));
                                             return true;
                                         });
                break;
            case Answer::Trickle:
                res.set_content_provider(body->size(), "application/zip",
                                         [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             if (release_) return false;
                                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                             sink.write(body->data() + offset, std::min<std::size_t>(50, body->size() - offset));
                                             return true;
                                         });
                break;
            case Answer::Stall:
                res.set_content_provider(body->size(), "application/zip",
                                         [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             if (offset == 0) {
                                                 sink.write(body->data(), std::min<std::size_t>(1000, body->size()));
                                                 return true;
                                             }
                                             for (int i = 0; i < 2000 && !release_; ++i)
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                             return false;
                                         });
                break;
        }
    }

    // Writes the body once more each call, up to 256 MB and while the server stays.
    std::function<bool(std::size_t, httplib::DataSink&)> again(const std::shared_ptr<std::string>& body) {
        return [this, body](std::size_t offset, httplib::DataSink& sink) {
            if (release_ || body->empty() || offset >= (std::size_t{256} << 20)) return false;
            sink.write(body->data(), body->size());
            return true;
        };
    }

    mutable std::mutex m_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> asked_;
    std::atomic<bool> release_{false};
    std::atomic<bool> letGo_{false};
    LoopbackServer server_{[this](httplib::Server& s) {
        s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    }};
};

}  // namespace testsupport
