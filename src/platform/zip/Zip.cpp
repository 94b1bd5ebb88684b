#include "platform/zip/Zip.h"

#include "platform/Log.h"

namespace engine {

JobId Zip::extract(std::string archive, std::string destination, UnzipListener listener, UnzipOptions options) {
    using Context = BackgroundJobs<UnzipEvent>::Context;
    auto reporting = [archive, listener = std::move(listener)](const UnzipEvent& e) {
        if (e.phase == UnzipEvent::Phase::Error) logLine("unzip", archive + ": " + e.reason);
        if (listener) listener(e);
    };
    return jobs_.start(std::move(reporting), [archive = std::move(archive), destination = std::move(destination),
                                             options](const Context& ctx) {
        auto progress = [&](const UnzipProgress& p) {
            UnzipEvent e;
            e.progress = p;
            ctx.emit(std::move(e));
        };
        auto result = extractArchive(archive, destination, options, ctx.cancelFlag(), progress);
        if (ctx.cancelled()) return;
        UnzipEvent e;
        if (result) {
            e.phase = UnzipEvent::Phase::Done;
            e.entries = std::move(result.value());
        } else {
            e.phase = UnzipEvent::Phase::Error;
            e.reason = result.error();
        }
        ctx.emit(std::move(e), true);
    });
}

}  // namespace engine
