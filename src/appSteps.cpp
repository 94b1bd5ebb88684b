#include "appSteps.h"

#include <cstdlib>
#include <string>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "platform/Driver.h"
#include "scenes/PageScene.h"

namespace fablorin {

void addAppSteps(engine::Driver& driver, Hub& hub) {
    driver.addStep("page", [&hub](const std::vector<std::string>& a) -> engine::Status {
        const int n = a.size() == 2 ? PageScenes::pageNumber("page_" + a[1]) : 0;
        if (n == 0) return engine::fail("page N, N from 1 to 855");
        // A book page is entered with its book open, as the shelf opens it (every field of it,
        // and the recording panel on that book's recordings).
        if (const int b = bookOfPage(hub, n); b != 0) {
            const bool another = b != hub.reading.shelveNum;
            openBook(hub, b);
            if (another && hub.ops.resetRecord) hub.ops.resetRecord(b);
        }
        cleanGo(hub, n, n);
        hub.rt.frame();
        return engine::okStatus();
    });
    // Taps sentence N of the page shown at the centre of its first line's cover.
    driver.addStep("text", [&hub](const std::vector<std::string>& a) -> engine::Status {
        int n = 0;
        if (a.size() == 2) n = std::atoi(a[1].c_str());
        if (n < 1) return engine::fail("text N, N from 1");
        auto state = hub.handOver.find(hub.reading.curPage);
        if (state == hub.handOver.end() || n > static_cast<int>(state->second.vars.all_texts.size()))
            return engine::fail("page " + std::to_string(hub.reading.curPage) + " has no sentence " + std::to_string(n));
        const auto& sentence = state->second.vars.all_texts[n - 1];
        engine::NodePtr cover = sentence->ensureExt<SentenceLine>().haveCover.lock();
        if (!cover) return engine::fail("sentence " + std::to_string(n) + " has no touch cover");
        const engine::Vec2 at = cover->localToContent({0, 0});
        using P = engine::TouchEvent::Phase;
        hub.rt.touch(P::Began, at.x, at.y);
        hub.rt.frame();
        hub.rt.touch(P::Ended, at.x, at.y);
        hub.rt.frame();
        return engine::okStatus();
    });
    // Sets the device tilt (gravity along x and y) that tilting items follow.
    driver.addStep("tilt", [&hub](const std::vector<std::string>& a) -> engine::Status {
        char* endX = nullptr;
        char* endY = nullptr;
        const float x = a.size() == 3 ? std::strtof(a[1].c_str(), &endX) : 0;
        const float y = a.size() == 3 ? std::strtof(a[2].c_str(), &endY) : 0;
        if (a.size() != 3 || *endX != '\0' || *endY != '\0' || !(x >= -1 && x <= 1) || !(y >= -1 && y <= 1))
            return engine::fail("tilt GX GY, each from -1 to 1");
        hub.app.xGravity = x;
        hub.app.yGravity = y;
        return engine::okStatus();
    });
}

}  // namespace fablorin
