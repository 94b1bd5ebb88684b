// HTTP downloads into files, on worker threads (libcurl).
//
//   rt.http().download({.url = base + "QM/split/qm_r_all/qm_r_all_data.zip",
//                       .folder = rt.files().dir(Folder::Temporary),
//                       .fileName = "qm_r_all_data.zip"},
//                      [](const DownloadEvent& e) { ... });
//
// Events, on the event loop, in this order: Began once the response headers
// of a 2xx answer arrived (estimated size, -1 when unknown), Progress (bytes
// so far, estimate) any number of times, then exactly one of Ended (status,
// the saved file) or Error (reason; status when the server answered with
// other than 2xx). Only 2xx is success. Redirects are followed up to a limit,
// over http and https only.
//
// The body goes to a temporary name in the folder and is renamed to fileName
// only on success; on any failure or cancel nothing is left behind. A body
// longer than the request's bound or one the folder has no room for (declared
// or as it arrives), a stall and a trickle give up (DownloadRequest). After
// cancel(id) the listener is never called again. An error also prints
// "download : URL: reason". The address always comes from the caller.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/FreeSpace.h"
#include "platform/net/BackgroundJobs.h"

namespace engine {

struct DownloadRequest {
    std::string url;
    std::string folder;    // absolute; made when missing
    std::string fileName;  // name inside folder
    std::vector<std::string> headers;  // extra request headers, "Name: value"
    std::string userAgent;             // sent when not empty
    long connectTimeoutMs = 15000;
    long stallTimeoutMs = 30000;  // fails when no byte arrives for this long
    // Fails when fewer than lowSpeedBytesPerSecond arrive on average over a
    // window of lowSpeedWindowMs (0: no such limit).
    long lowSpeedBytesPerSecond = 2048;
    long lowSpeedWindowMs = 30000;
    // Free bytes at a folder (empty: the file system's count). A body must
    // leave free beside itself the larger of freeMarginBytes and
    // freeMarginShare of its size (the room unpacking it needs): an answer
    // that declares more fails before its body, and a body of any length
    // stops before a block that would leave less.
    FreeBytesProbe freeBytes;
    std::uint64_t freeMarginBytes = kFreeMarginBytes;
    double freeMarginShare = kFreeMarginShare;
    // The longest body taken (0: no bound): an answer that declares more fails
    // before its body, one of no declared length stops before the block that
    // would pass it. Checked before the room.
    std::uint64_t maxBytes = 0;
    int maxRedirects = 8;
    long progressEveryMs = 20;  // at most one progress event per this long (0: one per block received)
    std::optional<bool> progress;  // report progress events; unset reports none
};

struct DownloadEvent {
    enum class Phase { Began, Progress, Ended, Error };
    Phase phase = Phase::Progress;
    long long bytes = 0;       // received so far
    long long estimated = -1;  // announced size; -1 unknown
    int status = 0;            // HTTP status (Ended; Error when the server answered)
    std::string fileName, folder, path;  // Ended: the saved file
    std::string reason;        // Error
    bool noRoom = false;       // Error: the folder has no room for the body
    bool tooLong = false;      // Error: the body is longer than the request's maxBytes
};

using DownloadListener = std::function<void(const DownloadEvent&)>;

class Http {
public:
    explicit Http(AsyncQueue& queue);
    JobId download(DownloadRequest request, DownloadListener listener);
    void cancel(JobId id) { jobs_.cancel(id); }
    bool isActive(JobId id) const { return jobs_.isActive(id); }

private:
    BackgroundJobs<DownloadEvent> jobs_;
};

}  // namespace engine
