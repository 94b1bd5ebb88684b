// Zip extraction on a worker thread, with events on the event loop.
//
//   rt.zip().extract(rt.files().path("qm_r_all_data.zip", Folder::Temporary),
//                    rt.files().dir(Folder::Documents),
//                    [](const UnzipEvent& e) { ... });
//
// Events: Progress (entries and bytes done of the totals) any number of
// times, then exactly one of Done (the files written, relative to the
// destination, in archive order) or Error (reason). An archive with a bad
// entry (absolute, "..", backslash, drive prefix, link, one the options
// refuse), over the limits, or damaged fails whole and leaves the
// destination as it was (see Extract.h); an error also prints
// "unzip : ARCHIVE: reason".
// After cancel(id) the listener is never called again; a run that had not
// finished removes what it wrote.
#pragma once
#include <string>
#include <vector>

#include "platform/net/BackgroundJobs.h"
#include "platform/zip/Extract.h"

namespace engine {

struct UnzipEvent {
    enum class Phase { Progress, Done, Error };
    Phase phase = Phase::Progress;
    UnzipProgress progress;
    std::vector<std::string> entries;  // Done
    std::string reason;                // Error
};

using UnzipListener = std::function<void(const UnzipEvent&)>;

class Zip {
public:
    explicit Zip(AsyncQueue& queue) : jobs_(queue) {}
    JobId extract(std::string archive, std::string destination, UnzipListener listener, UnzipOptions options = {});
    void cancel(JobId id) { jobs_.cancel(id); }
    bool isActive(JobId id) const { return jobs_.isActive(id); }

private:
    BackgroundJobs<UnzipEvent> jobs_;
};

}  // namespace engine
