/*
 * Plays the curl of a page turn when a page is reached. choose() compares the page with
 * beforePage, kept in the hub's CurlState, and settles the pictures, the starting step and the
 * mask offset. make() builds two framed copies of one picture, for a step back a second picture
 * behind them, and a hidden handle. move() gives these to rubPaper, and the animator then slides
 * the handle, which drives the copies' corners through the drag functions in PageFuncs. beforePage
 * changes only at the end of move(), so prefetch() must run earlier to arrive at the same choice.
 */
#include "combine/pageCurl.h"

#include "combine/rubPaper.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/page/pageImage.h"
#include "platform/Files.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"

namespace fablorin::pageCurl {

CurlState& curlState(Hub& hub) { return hub.moduleStates.ensure<CurlState>(); }

namespace {

constexpr const char* kWho = "pageCurl";
constexpr double kTickMs = 10;
constexpr float kBrightness = 0.2f;
constexpr float kMaskX1 = 20, kMaskX2 = 1;  // masks' start offsets from their copies' centres
constexpr float kMaskFollow = 20;           // the tick's offset of both masks

void say(const std::string& message) { engine::logLine(kWho, message); }

std::shared_ptr<engine::Image> picture(Hub& hub, engine::Group* parent, const std::string& name, float x, float y,
                                       const char* objectName) {
    auto img = engine::newImageRect(parent, contentPath(hub, "imgAdd/" + name + ".png"), kW, kH);
    img->x = x, img->y = y;
    img->alpha = 1;
    img->name = objectName;
    // Keeps the picture's starting alpha, position and scale as its rest values, so it must come
    // after they are set.
    LayoutRest& d = img->ensureExt<LayoutRest>();
    d.oldAlpha = 1;
    d.oriX = img->x, d.oriY = img->y, d.oriXs = img->xScale, d.oriYs = img->yScale;
    return img;
}

// The mask image of the page turns; nothing when it cannot be read.
bool putMask(Hub& hub, engine::Group& frame, float x) {
    // The mask comes with the app, not with the content.
    const std::string path = hub.rt.files().path("imgAdd/mask.png", engine::Folder::Resource);
    int w = 0, h = 0;
    // A false result matters to move(): it then skips the second mask or the timer that makes the
    // masks follow.
    if (!engine::fileExistsOnDisk(path) || !engine::ImageCache::instance().size(path, w, h)) {
        say("no curl mask " + path);
        return false;
    }
    frame.setMask(path, static_cast<float>(w), static_cast<float>(h));
    frame.mask->x = x;
    frame.mask->y = kH / 2;
    return true;
}

// The handle's step table: "prev" plays the page off once, "next" swings it.
AniDataPtr curlSteps(PageFuncs& funcs) {
    auto data = std::make_shared<AniData>();
    data->aniStream["prev"] = AniStream{1, 1, 1, 0};
    data->aniStream["next"] = AniStream{3, 4, 0, 0};
    // Each callback looks its function up when it is called and runs a copy, so a function may be
    // replaced while it runs and an empty one is skipped. funcs is held by reference and must
    // outlive the table.
    const AniFn began = [&funcs](engine::Node&) {
        if (auto f = funcs.drag_began) f();
    };
    const AniFn moved = [&funcs](engine::Node&) {
        if (auto f = funcs.drag_move) f();
    };
    const AniFn ended = [&funcs](engine::Node&) {
        if (auto f = funcs.pageCurl_end) f();
    };
    auto step = [&](const char* e, double t, float x, AniFn one) {
        AniStep s;
        s.e = e, s.t = t, s.x = x;
        s.ons = began, s.onm = moved, s.one = std::move(one);
        return s;
    };
    const float full = kLadder + 0.1f, swing = kLadder / 20 + 0.1f;
    // Only the two full-length steps end in pageCurl_end. The short swings, a twentieth of the
    // ladder, pass no end function and so leave the pictures in place.
    data->steps = {step("l", 1000, -full, ended), step("l", 1000, full, ended), step("o", 2000, -swing, nullptr),
                   step("o", 2000, swing, nullptr)};
    return data;
}

}  // namespace

// Depends on its arguments alone, so prefetch() and move() agree. From page 5 to 4 gives picture 4
// on the copies, picture 5 behind them and step 2. From page 4 to 5 gives picture 4 and nothing
// behind.
Choice choose(int beforePage, int page, const std::string& prefix, bool background) {
    Choice c;
    int index = 1;
    // 0 means that no page came before; index then stays 1.
    if (beforePage == 0) {
        c.arrival = Arrival::First;
    } else if (page < beforePage) {
        c.arrival = Arrival::Earlier;
        index = page;
        c.step = 2;
        // Starts both masks two page widths further left than for the other arrivals.
        c.maskOffset = -2 * kW;
    } else if (page > beforePage) {
        c.arrival = Arrival::Later;
        index = page - 1;
    } else {
        // The same page curled again: its own picture, at rest.
        c.arrival = Arrival::Again;
        index = page;
    }
    c.pictureA = background ? "background" : prefix + "_" + std::to_string(index);
    // Counted from the new page and not from the old one: going from page 8 to 3 uses pictures 3
    // and 4.
    if (c.arrival == Arrival::Earlier) c.pictureB = background ? "background" : prefix + "_" + std::to_string(page + 1);
    return c;
}

// Eight corner tracks, four for each copy in the order of follow_group: top left, bottom left,
// bottom right, top right. Each row holds a start point and an end point. The first two rows start
// and end at the same point, so copy 1's left edge stays still while its right corners rise, the
// lower one from 739 to 500. The table is built once, on first use.
const rubPaper::CutTable& cornerTable() {
    static const rubPaper::CutTable table = [] {
        const float xy[8][4] = {{0, 0, 0, 0},          {0, 739, 0, 739},       {1280, 739, 1282, 500},
                                {1282, 0, 1282, -253}, {2564, 0, -98, 0},      {2564, 739, -98, 739},
                                {1280, 739, -1380, 473}, {1282, 0, -1380, -280}};
        rubPaper::CutTable t;
        for (const auto& row : xy) t.push_back({{row[0], row[1], 0, 1, 1, 1}, {row[2], row[3], 0, 1, 1, 1}});
        return t;
    }();
    return table;
}

// Must run before move() for the same page. Afterwards beforePage equals page, and the choice
// would be Again, with other pictures.
void prefetch(Hub& hub, int page, const std::string& prefix, bool background) {
    const Choice c = choose(curlState(hub).beforePage, page, prefix, background);
    for (const std::string& name : {c.pictureA, c.pictureB})
        if (!name.empty()) engine::ImageCache::instance().prefetch(contentPath(hub, "imgAdd/" + name + ".png"));
}

// Each copy has a frame of its own because each needs its own mask. Copy 2 starts one page width
// to the right of copy 1.
PictureSet make(Hub& hub, engine::Group& group, const Choice& choice) {
    PictureSet set;
    set.frame1 = engine::newGroup(&group);
    set.frame1->name = "page_1_frame";
    set.copy1 = picture(hub, set.frame1.get(), choice.pictureA, kW / 2, kH / 2, "page_1");
    set.frame2 = engine::newGroup(&group);
    set.frame2->name = "page_2_frame";
    set.copy2 = picture(hub, set.frame2.get(), choice.pictureA, kW / 2 + kW, kH / 2, "page_2");
    if (!choice.pictureB.empty()) {
        set.prev = picture(hub, nullptr, choice.pictureB, 640, 369, "page_prev");
        // Index 0 puts the picture behind both frames, so it comes into view as the copies move
        // away.
        group.insert(0, set.prev);
    }
    set.dragBack = engine::newRect(&group, kW / 2, kH / 2, 100, 100);
    set.dragBack->setFillColor(0.1f, 0.1f, 0.1f, 1);
    // The handle is never seen; only its movement counts, as the animator slides it and the scrub
    // follows.
    set.dragBack->isVisible = false;
    set.dragBack->name = "dragBack";
    return set;
}

// The steps installed here keep references to hub and funcs, so both must outlive the curl. The
// pictures are held weakly, and removing them elsewhere does no harm.
void move(Hub& hub, PageVars& vars, PageFuncs& funcs, engine::Group& group,
          const std::shared_ptr<flashAniAutoTarget>& animator, int page, const std::string& prefix, bool background) {
    const Choice choice = choose(curlState(hub).beforePage, page, prefix, background);
    const PictureSet set = make(hub, group, choice);

    auto scrub = std::make_shared<rubPaper::Scrub>();
    scrub->drag_way = "X";
    scrub->drag_ladder = kLadder;
    scrub->howManyStep = 10;
    scrub->corners = true;
    scrub->step = choice.step;
    scrub->follow_group = {set.copy1, set.copy2};
    scrub->follow_data = cornerTable();
    combine::rubPaper::move(hub, vars, funcs, animator, set.dragBack, scrub);
    set.dragBack->ensureExt<AniTouchState>().rapidDelay = 10;

    // Snap, then take the pictures away and hand back to the page.
    std::weak_ptr<engine::Image> copy1 = set.copy1;
    std::weak_ptr<engine::Group> frame1 = set.frame1, frame2 = set.frame2;
    std::weak_ptr<engine::Image> prev = set.prev;
    funcs.pageCurl_end = [&hub, &funcs, frame1, frame2, prev] {
        // The drag is closed first, while the copies still exist.
        if (auto f = funcs.drag_end) f();
        // The removal waits for the next timer turn, so the nodes are not taken away inside the
        // animation callback that is still running. The following timer is cancelled before the
        // frames go.
        hub.timerStash.put("clearCurlID", hub.rt.timers().after(0, [&hub, &funcs, frame1, frame2, prev] {
            for (const char* name : {"pageCurlID", "page_1", "page_2"}) hub.timerStash.cancel(name);
            if (auto f = frame1.lock()) f->removeSelf();
            if (auto f = frame2.lock()) f->removeSelf();
            if (auto p = prev.lock()) p->removeSelf();
            if (auto f = funcs.ui_call) f();
        }));
    };
    vars.ani_curl = curlSteps(funcs);

    // Called without a test, so both functions must be filled by now. rubPaper::move therefore
    // comes first.
    funcs.planet_drag();
    funcs.ani_init(*set.dragBack);

    const bool masked1 = putMask(hub, *set.frame1, set.copy1->x + kMaskX1 + choice.maskOffset);
    // The second mask is tried only after the first succeeds, so masked2 means that both frames
    // have one.
    const bool masked2 = masked1 && putMask(hub, *set.frame2, set.copy2->x + kMaskX2 + choice.maskOffset);
    set.copy2->filter = engine::FilterKind::Brightness;
    set.copy2->filterIntensity = kBrightness;

    // The masks follow copy 2's right top corner at half its distance.
    if (masked2) {
        std::weak_ptr<engine::Image> copy2 = set.copy2;
        hub.timerStash.put("pageCurlID", hub.rt.timers().every(kTickMs, [copy1, copy2, frame1, frame2] {
            auto c1 = copy1.lock();
            auto c2 = copy2.lock();
            auto f1 = frame1.lock();
            auto f2 = frame2.lock();
            if (!c1 || !c2 || !f1 || !f2 || !f1->mask || !f2->mask) return;
            const float v = c2->path.x4 + kW;
            // v falls from kW to 0 as the corner's offset x4 goes from 0 to -kW, and each mask
            // moves half as far. Copy 2 stands kW to the right of copy 1, so the - kW in the next
            // line gives both masks the same x: at x4 = -kW, 20 px right of copy 1's centre.
            f1->mask->x = c1->x + kMaskFollow + v / 2;
            f2->mask->x = c2->x + kMaskFollow + v / 2 - kW;
        }, 0, set.copy1));
    }

    // Only Earlier and Later start the handle; for First and Again no slide begins here.
    switch (choice.arrival) {
        case Arrival::First: say("have no before page"); break;
        case Arrival::Again: say("this page again"); break;
        case Arrival::Earlier:
            say("this page is prev page");
            animator->readyGo(*set.dragBack, vars.ani_curl, "prev");
            break;
        case Arrival::Later:
            say("this page is next page");
            animator->readyGo(*set.dragBack, vars.ani_curl, "next");
            break;
    }
    // Comes last because choose() above needs the old value. The next arrival is compared with
    // this page.
    curlState(hub).beforePage = page;
}

}  // namespace fablorin::pageCurl
