#include "codes/hostPages.h"

#include "combine/rubPaper.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "combine/pageCurl.h"
#include "kelpmorBase/activities/pageCurl_main.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/shell/bookModel.h"
#include "platform/Log.h"

namespace fablorin::hostPages {

namespace {

constexpr const char* kCurlPictures = "curl";  // imgAdd/curl_<k>.png
constexpr float kEdgeWidth = 160;              // the strip at the right edge that starts a curl drag

int pageInBook(const Hub& hub, int N) { return N - hub.book.getGap(bookOfPage(hub, N) - 1); }

}  // namespace

void pageCurlPictures(Hub& hub, int N) { pageCurl::prefetch(hub, pageInBook(hub, N), kCurlPictures, false); }

void pageCurl(Hub& hub, PageState& state, PageObjects&, int N) {
    const int pageInBook = hostPages::pageInBook(hub, N);
    auto animator = animatorOf(state);
    engine::Group* layer = state.vars.g_pageCurl.get();
    if (!animator || !layer) return;
    // Once a curl played off its pictures, the edge has nothing left to take.
    state.funcs.ui_call = [layer] {
        if (auto edge = layer->findByName("curlEdge")) edge->removeSelf();
        engine::logLine("hostPages", "the curl is done");
    };
    pageCurl::move(hub, state.vars, state.funcs, *layer, animator, pageInBook, kCurlPictures, false);

    // A finger on the right edge takes the hidden handle: it then follows the drag.
    auto handle = layer->findByName("dragBack");
    if (!handle) return;
    auto edge = engine::newRect(layer, pageCurl::kW - kEdgeWidth / 2, pageCurl::kH / 2, kEdgeWidth, pageCurl::kH);
    edge->name = "curlEdge";
    edge->isVisible = false;
    edge->isHitTestable = true;
    PageFuncs* funcs = &state.funcs;
    std::weak_ptr<engine::Node> weakHandle = handle;
    edge->addTouchListener([funcs, weakHandle](const engine::TouchEvent& e) {
        auto h = weakHandle.lock();
        if (!h || !funcs->aniTouch) return true;
        engine::TouchEvent onHandle = e;
        onHandle.target = h.get();
        return funcs->aniTouch(onHandle);
    });
}

namespace {

constexpr double kGlideMs = 500;

void glide(Hub& hub, const std::weak_ptr<engine::Group>& layer, float x, float scale) {
    auto g = layer.lock();
    if (!g) return;
    engine::TweenProps props;
    props.x = x;
    props.y = 0;
    props.xScale = props.yScale = scale;
    engine::TweenOptions options;
    options.time = kGlideMs;
    options.easing = "outQuad";
    hub.rt.tweens().cancelAll(g.get());
    hub.rt.tweens().to(g, props, options);
}

// Come to from the book's opening page, the cover is first seen close up on its top left
// quarter: the first forward swipe slides to the top right, the second turns it back to the
// whole cover, the third turns the page. Come to from a later page, it is whole and a swipe turns.
void coverMoves(Hub& hub, pageCurl_main::Controller& controller, int N) {
    if (hub.reading.whereFrom >= N) return;
    pageCurl_main::PageMove& record = controller.pageMoves[N];
    record.data_convert = {{0, 0}, {-pageCurl_main::kW, 0}};  // where the picture stands at scale 2
    std::weak_ptr<engine::Group> front = controller.layers.front;
    controller.layers.front->x = record.data_convert[0].x;
    controller.layers.front->y = record.data_convert[0].y;
    controller.layers.front->xScale = controller.layers.front->yScale = 2;
    const float across = record.data_convert[1].x;
    record.data = {
        [&hub, front, across] {
            glide(hub, front, across, 2);
            if (hub.ops.slide_sound) hub.ops.slide_sound();
        },
        [&hub, front] {
            glide(hub, front, 0, 1);
            if (hub.ops.pageTurn_sound) hub.ops.pageTurn_sound();
        },
    };
    controller.havePageMove = true;
}

}  // namespace

void coverCurl(Hub& hub, PageState& state, PageObjects&, int N) {
    engine::Group* layer = state.vars.g_pageCurl.get();
    if (!layer) return;
    pageCurl_main::Layers layers;
    // Bottom to top; this page has no guide or controls marker of its own.
    for (auto* g : {&layers.cover, &layers.front, &layers.back, &layers.masked, &layers.shadow})
        *g = engine::newGroup(layer);
    auto controller = pageCurl_main::move(hub, N, layers);
    // A turn prepared here stops a recording being played back first.
    controller->recordClose = [&hub] {
        if (hub.services.narration) hub.services.narration->rec_play_reset();
    };
    // The turn's pictures start as this page's and the next one's.
    controller->change_pic(N, N + 1);
    coverMoves(hub, *controller, N);
}

void scrubber(Hub& hub, PageState& state, PageObjects& pageObjects, int) {
    auto animator = animatorOf(state);
    auto knob = pageObjects.count("scrub_knob") ? pageObjects["scrub_knob"] : nullptr;
    auto boat = pageObjects.count("scrub_boat") ? pageObjects["scrub_boat"] : nullptr;
    if (!animator || !knob || !boat) {
        engine::logLine("hostPages", "scrubber page without its knob or picture");
        return;
    }
    // Over the page picture, under the text.
    if (engine::Group* layer = state.vars.g_ui.get()) {
        layer->insert(boat);
        layer->insert(knob);
    }
    auto scrub = std::make_shared<rubPaper::Scrub>();
    scrub->drag_way = "X";
    scrub->drag_ladder = 200;
    scrub->howManyStep = 3;
    scrub->follow_group = {boat};
    // The picture sails right and rises as the knob goes left, one cut every 200 px.
    const float x = boat->x, y = boat->y;
    scrub->follow_data = {{{x, y, 0, 1, 1, 1},
                           {x + 250, y - 40, -6, 1.1f, 1.1f, 1},
                           {x + 500, y - 90, 4, 1.2f, 1.2f, 1},
                           {x + 750, y - 140, 0, 1.3f, 1.3f, 1}}};
    combine::rubPaper::move(hub, state.vars, state.funcs, animator, knob, scrub);
    knob->ensureExt<AniTouchState>().rapidDelay = 10;
    state.funcs.planet_drag();
    state.funcs.ani_init(*knob);
}

}  // namespace fablorin::hostPages
