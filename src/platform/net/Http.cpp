/*
 * Runs each download on a worker thread: fetch() drives one libcurl transfer in a loop, and the
 * callbacks in Transfer, called from inside that loop, check and store what arrives. The end of a
 * 2xx answer's headers opens a temporary file and emits Began; body blocks are then tested against
 * the bound and the free room before they are written. A callback that refuses returns 0, which
 * makes curl abort, and leaves its reason in Transfer for fetch() to read afterwards. The temp is
 * renamed at the very end, and a failure after a cancel emits nothing.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/Files.h"
#include "platform/Log.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
using Context = BackgroundJobs<DownloadEvent>::Context;

// One transfer, owned by its worker thread.
struct Transfer {
    const Context& ctx;
    const DownloadRequest& req;
    CURL* easy = nullptr;
    std::string finalPath, tempPath;
    int fd = -1;
    bool began = false;
    long status = 0;
    bool badStatus = false, noRoom = false, tooLong = false;
    long long bytes = 0, estimated = -1, reportedBytes = -1;
    std::string writeError;
    Clock::time_point lastData = Clock::now(), lastProgress = Clock::now();

    Transfer(const Context& c, const DownloadRequest& r) : ctx(c), req(r) {}

    void progress(bool force) {
        if (!req.progress.value_or(false)) return;
        const auto now = Clock::now();
        if (bytes == reportedBytes || (!force && now - lastProgress < std::chrono::milliseconds(req.progressEveryMs)))
            return;
        lastProgress = now;
        reportedBytes = bytes;
        DownloadEvent e;
        e.phase = DownloadEvent::Phase::Progress;
        e.bytes = bytes;
        e.estimated = estimated;
        ctx.emit(std::move(e));
    }

    bool openTemp() {
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
        if (fd < 0) writeError = "cannot write " + tempPath + ": " + std::strerror(errno);
        return fd >= 0;
    }

    std::string folder() const { return std::filesystem::path(tempPath).parent_path().string(); }

    // What a body of size bytes must leave free beside itself.
    std::uint64_t margin(std::uint64_t size) const {
        return freeMarginOf(size, req.freeMarginBytes, req.freeMarginShare);
    }

    void noRoomFor(std::string why) {
        writeError = std::move(why);
        noRoom = true;
    }

    // A body of exactly maxBytes passes: with 100, 100 bytes are taken and 101 are not.
    bool beyondBound(std::uint64_t size) const { return req.maxBytes > 0 && size > req.maxBytes; }

    void tooLongBecause(std::string why) {
        writeError = std::move(why) + ", more than the " + std::to_string(req.maxBytes) + " bytes a body may have";
        tooLong = true;
    }

    // Whether the folder has room for a declared size and its margin (unknown free space: yes).
    bool roomFor(long long size) {
        const std::optional<std::uint64_t> known = size > 0 ? freeBytesAt(folder(), req.freeBytes) : std::nullopt;
        if (!known) return true;
        const std::uint64_t free = *known, body = static_cast<std::uint64_t>(size);
        // The first test keeps the unsigned subtraction from wrapping. With 150 bytes free and a
        // margin of 60, a body of 90 passes and one of 100 fails.
        if (body <= free && free - body >= margin(body)) return true;
        noRoomFor("the answer declares " + std::to_string(size) + " bytes, " + folder() + " has " +
                  std::to_string(free) + " free (" + std::to_string(margin(body)) + " more needed beside the body)");
        return false;
    }

    // Whether a block of len bytes leaves the margin of the body so far free.
    bool roomForBlock(std::size_t len) {
        const std::optional<std::uint64_t> known = freeBytesAt(folder(), req.freeBytes);
        if (!known) return true;
        // The free count is asked anew for each block, so just len is taken off it, while the
        // margin is worked out for the whole body so far.
        const std::uint64_t free = *known, keep = margin(static_cast<std::uint64_t>(bytes) + len);
        if (len <= free && free - len >= keep) return true;
        noRoomFor("stopped after " + std::to_string(bytes) + " bytes: the next " + std::to_string(len) +
                  " would leave less than " + std::to_string(keep) + " bytes free in " + folder());
        return false;
    }

    // The end of one response's headers: a 2xx begins the body.
    bool headersDone() {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        if (code < 200) return true;  // an interim answer
        status = code;
        if (code >= 300 && code < 400) return true;  // followed by curl, or failed at the end
        if (code >= 300) {
            badStatus = true;
            return false;  // no need for the error body
        }
        // A later end of headers, as after trailers, must not truncate the file or emit Began
        // twice.
        if (began) return true;
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        estimated = length >= 0 ? static_cast<long long>(length) : -1;
        if (estimated > 0 && beyondBound(static_cast<std::uint64_t>(estimated))) {
            tooLongBecause("the answer declares " + std::to_string(estimated) + " bytes");
            return false;
        }
        if (!roomFor(estimated)) return false;
        if (!openTemp()) return false;
        began = true;
        DownloadEvent e;
        e.phase = DownloadEvent::Phase::Began;
        e.estimated = estimated;
        e.status = static_cast<int>(code);
        ctx.emit(std::move(e));
        return true;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t len = size * n;
        t->lastData = Clock::now();
        // curl passes one header line at a time; a line that is just a line break ends the block.
        if (len <= 2 && len > 0 && (data[0] == '\r' || data[0] == '\n') && !t->headersDone()) return 0;
        return len;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t len = size * n;
        t->lastData = Clock::now();
        if (!t->began || t->fd < 0) return 0;
        // The block is refused whole, not cut: with a bound of 100 and 60 bytes stored, a block of
        // 50 would make 110 and none of it is written.
        if (t->beyondBound(static_cast<std::uint64_t>(t->bytes) + len)) {
            t->tooLongBecause("stopped after " + std::to_string(t->bytes) + " bytes: the next " + std::to_string(len) +
                              " would make " + std::to_string(static_cast<std::uint64_t>(t->bytes) + len));
            return 0;
        }
        if (!t->roomForBlock(len)) return 0;
        std::size_t done = 0;
        while (done < len) {
            const ssize_t w = ::write(t->fd, data + done, len - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                t->writeError = "cannot write " + t->tempPath + ": " + std::strerror(errno);
                t->noRoom = w < 0 && (errno == ENOSPC || errno == EDQUOT);
                return 0;
            }
            done += static_cast<std::size_t>(w);
        }
        // Counted once the block is stored whole, so an error's byte count leaves out a partly
        // written block.
        t->bytes += static_cast<long long>(len);
        t->progress(false);
        return len;
    }
};

void fetch(const Context& ctx, const DownloadRequest& req) {
    Transfer t(ctx, req);
    const std::filesystem::path target = std::filesystem::path(req.folder) / req.fileName;
    t.finalPath = target.string();
    // The temp sits in the target's folder, so the rename stays within one file system and
    // replaces the target in one step. The job id separates the jobs of one Http, the process id
    // separates processes: a.zip in job 3 of process 71 goes to .a.zip.3.71.part.
    t.tempPath = (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(ctx.id()) + "." +
                                          std::to_string(::getpid()) + ".part"))
                     .string();
    // Closes and removes the temp before the event goes out, so a listener that sees Error finds
    // nothing left. It also works before openTemp(), when fd is -1 and the unlink finds no file.
    auto failWith = [&](std::string reason, int status = 0, bool noRoom = false, bool tooLong = false) {
        if (t.fd >= 0) ::close(t.fd);
        t.fd = -1;
        ::unlink(t.tempPath.c_str());
        if (ctx.cancelled()) return;
        DownloadEvent e;
        e.phase = DownloadEvent::Phase::Error;
        e.bytes = t.bytes;
        e.estimated = t.estimated;
        e.status = status;
        e.reason = std::move(reason);
        e.noRoom = noRoom;
        e.tooLong = tooLong;
        ctx.emit(std::move(e), true);
    };
    // A name ending in a slash has an empty last part and is refused as well; sub/a.zip passes,
    // and its folder sub is made below.
    if (req.fileName.empty() || target.filename().empty()) return failWith("no file name");
    if (const Status made = Files::mkdirsAt(target.parent_path().string()); !made) return failWith(made.error());

    char errbuf[CURL_ERROR_SIZE] = {0};
    t.easy = curl_easy_init();
    if (!t.easy) return failWith("cannot start a transfer");
    curl_slist* headers = nullptr;
    for (const auto& h : req.headers) headers = curl_slist_append(headers, h.c_str());
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(req.maxRedirects));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, req.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
    if (!req.userAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, req.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // curl keeps the pointer without copying the list, so the list is freed after the handle,
    // below.
    if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);

    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, e);
    bool stalled = false, slow = false;
    std::string multiError;
    const auto stallLimit = std::chrono::milliseconds(req.stallTimeoutMs);
    // The low-speed limit, over consecutive windows from the start.
    const auto window = std::chrono::milliseconds(req.lowSpeedWindowMs);
    // Widened before the product. The defaults give 2048 * 30000 / 1000 = 61440 bytes a window.
    const long long windowNeeds = static_cast<long long>(req.lowSpeedBytesPerSecond) * req.lowSpeedWindowMs / 1000;
    auto windowStart = Clock::now();
    long long windowBytes = 0;
    for (;;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            multiError = curl_multi_strerror(mc);
            break;
        }
        // A transfer that just completed leaves before the time checks, so it cannot be called
        // stalled or slow.
        if (running == 0 || ctx.cancelled()) break;
        const auto now = Clock::now();
        // lastData starts when the Transfer is made and header lines renew it too, so a server
        // that never answers also runs into this limit.
        if (req.stallTimeoutMs > 0 && now - t.lastData > stallLimit) {
            stalled = true;
            break;
        }
        if (req.lowSpeedWindowMs > 0 && now - windowStart >= window) {
            // Only stored body bytes count, so time spent connecting or waiting for the answer
            // weighs on the first window.
            if (t.bytes - windowBytes < windowNeeds) {
                slow = true;
                break;
            }
            windowStart = now;
            windowBytes = t.bytes;
        }
        // Waits for socket activity, but 25 ms at most, so a cancel or a time limit is noticed
        // even when nothing arrives.
        curl_multi_poll(multi, nullptr, 0, 25, nullptr);
    }
    CURLcode result = CURLE_OK;
    bool finished = false;
    int left = 0;
    // Read before the handle is removed, because the message does not outlive that; its result is
    // copied out.
    while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE) {
            result = m->data.result;
            finished = true;
        }
    curl_multi_remove_handle(multi, e);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(e);
    curl_slist_free_all(headers);

    // The order of these tests picks the cause to report. Cancel, stall and slowness can leave the
    // loop with no result from curl, so they come before the finished test; badStatus and
    // writeError come before result, where curl would just say that a callback failed.
    if (ctx.cancelled()) return failWith("cancelled");
    if (stalled) return failWith("no data for " + std::to_string(req.stallTimeoutMs) + " ms");
    if (slow)
        return failWith("slower than " + std::to_string(req.lowSpeedBytesPerSecond) + " bytes/s for " +
                        std::to_string(req.lowSpeedWindowMs) + " ms (" + std::to_string(t.bytes) + " bytes so far)");
    if (!multiError.empty()) return failWith(multiError);
    if (!finished) return failWith("transfer did not finish");
    if (t.badStatus) return failWith("HTTP status " + std::to_string(t.status), static_cast<int>(t.status));
    if (!t.writeError.empty()) return failWith(t.writeError, 0, t.noRoom, t.tooLong);
    if (result != CURLE_OK) {
        std::string reason = curl_easy_strerror(result);
        if (errbuf[0]) reason += std::string(": ") + errbuf;
        return failWith(reason);
    }
    if (!t.began) return failWith("HTTP status " + std::to_string(t.status), static_cast<int>(t.status));
    // close() may be the first call to report a delayed write error, so it is checked before the
    // rename publishes the file.
    if (::close(t.fd) != 0) {
        const int err = errno;
        // Keeps failWith() from closing the number again, which another thread may have been given
        // since.
        t.fd = -1;
        return failWith("cannot write " + t.tempPath + ": " + std::strerror(err), 0, err == ENOSPC || err == EDQUOT);
    }
    t.fd = -1;
    if (::rename(t.tempPath.c_str(), t.finalPath.c_str()) != 0)
        return failWith("cannot write " + t.finalPath + ": " + std::strerror(errno));
    // Gives the listener the full count before Ended, if the last block's report was held back.
    t.progress(true);
    DownloadEvent done;
    done.phase = DownloadEvent::Phase::Ended;
    done.bytes = t.bytes;
    done.estimated = t.estimated;
    done.status = static_cast<int>(t.status);
    done.fileName = req.fileName;
    done.folder = req.folder;
    done.path = t.finalPath;
    ctx.emit(std::move(done), true);
}

}  // namespace

Http::Http(AsyncQueue& queue) : jobs_(queue) {
    // curl's global setup must come before worker threads use curl; the static flag runs it once
    // however many Http objects exist.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

JobId Http::download(DownloadRequest request, DownloadListener listener) {
    // Runs as the job's listener on the event loop, so a cancelled download logs nothing either.
    // url is copied here, before the request is moved into the worker below.
    auto reporting = [url = request.url, listener = std::move(listener)](const DownloadEvent& e) {
        if (e.phase == DownloadEvent::Phase::Error) logLine("download", url + ": " + e.reason);
        if (listener) listener(e);
    };
    return jobs_.start(std::move(reporting), [request = std::move(request)](const Context& ctx) { fetch(ctx, request); });
}

}  // namespace engine
