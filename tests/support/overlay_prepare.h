// The overlay's prepare table, shared by its profiles: on each case's page and
// reading mode, which controls show.
#pragma once
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "support/overlay_app.h"

namespace testsupport {

struct PrepareCase {
    const char* what;
    int book, k;  // k 0: the home page
    const char* mode;
    bool init, list, del, choices, byMyself, pickers, panel;
};

// `touchAreas`: the profile lays invisible areas over the bar buttons and labels the delete button.
inline void checkPrepare(OverlayApp& a, std::span<const PrepareCase> cases, bool touchAreas) {
    auto shown = [](const engine::NodePtr& n) { return n && n->isVisible; };
    for (const PrepareCase& c : cases) {
        SCOPED_TRACE(c.what);
        fablorin::openBook(a.hub, c.book);
        a.hub.reading.curPage = c.k == 0 ? 1 : a.hub.reading.pageGap + c.k;
        a.hub.reading.readStyle = fablorin::readStyleNames.parse(c.mode).value();
        a.rt().system().setIdleTimer(false);
        a.ui().prepare();
        a.wait(800);
        EXPECT_EQ(a.layer("btn_init").isVisible, c.init);
        EXPECT_EQ(a.layer("btn_list").isVisible, c.list);
        EXPECT_EQ(a.layer("btn_delete").isVisible, c.del);
        if (touchAreas) {
            EXPECT_EQ(a.layer("btn_delete_message").isVisible, c.del);
            EXPECT_EQ(a.layer("cover_init").isHitTestable, c.init);
            EXPECT_EQ(a.layer("cover_list").isHitTestable, c.list);
        }
        for (const auto& g : a.ui().readStyle_g) EXPECT_FLOAT_EQ(g->alpha, c.choices ? 1 : 0);
        EXPECT_EQ(shown(a.ui().readStyle_g[0]), c.byMyself);
        EXPECT_EQ(shown(a.ui().voiceAndText_g), c.pickers);
        EXPECT_EQ(shown(a.ui().recin_g_2), c.panel);
        // On at page 3, off on every page of auto play.
        EXPECT_EQ(a.rt().system().idleTimer(), c.k == 3 && std::string(c.mode) != "auto");
    }
}

}  // namespace testsupport
