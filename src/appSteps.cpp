#include "appSteps.h"

#include <string>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "platform/Driver.h"
#include "scenes/PageScene.h"

namespace fablorin {

void addAppSteps(engine::Driver& driver, Hub& hub) {
    driver.addStep("page", [&hub](const std::vector<std::string>& a) -> engine::Status {
        const int n = a.size() == 2 ? PageScenes::pageNumber("page_" + a[1]) : 0;
        if (n == 0) return engine::fail("page N, N from 1 to 855");
        // A book page is entered with its book open, as the shelf opens it (every field of it).
        if (const int b = bookOfPage(hub, n); b != 0) openBook(hub, b);
        cleanGo(hub, n, n);
        hub.rt.frame();
        return engine::okStatus();
    });
}

}  // namespace fablorin
