/*
 * Makes a two-picture door and plays its opening and closing as step animations, with page touches
 * tied to them. doorMake creates the pictures, init builds one step table and starts the pictures'
 * ticks, and open and close play streams of that table. The order matters, because init skips
 * pictures not yet made. Touches go off when closing begins and can come back when the opening
 * fade ends.
 */
#include "kelpmorBase/activities/door.h"

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/page/pageImage.h"
#include "platform/Log.h"

namespace fablorin::door {

namespace {

constexpr double kBackDelayMs = 1000;

std::shared_ptr<engine::Image> picture(Hub& hub, engine::Group& group, const char* name, float w, float h) {
    auto img = engine::newImageRect(&group, contentPath(hub, std::string("imgAdd/") + name + ".png"), w, h);
    img->name = name;
    img->x = 640, img->y = 400;
    // Stores the placed position and scale as the rest values, so it has to follow the lines that
    // set them.
    LayoutRest& d = img->ensureExt<LayoutRest>();
    d.oldAlpha = 1;
    d.oriX = img->x, d.oriY = img->y;
    d.oriXs = img->xScale, d.oriYs = img->yScale;
    return img;
}

AniStep step(const char* e, double t) {
    AniStep s;
    s.e = e, s.t = t;
    return s;
}

AniStep pose(const char* e, double t, float x, float y, float r, float scale) {
    AniStep s = step(e, t);
    s.x = x, s.y = y, s.r = r, s.xs = s.ys = scale;
    return s;
}

AniStep gone(double t, float y) {
    AniStep s = step("o", t);
    s.a = 0, s.y = y, s.xs = s.ys = 0.5f;
    return s;
}

}  // namespace

std::shared_ptr<engine::Group> doorMake(Hub& hub, Door& door) {
    auto group = engine::newGroup();
    group->name = "door";
    door.door_back = picture(hub, *group, "door_back", 1280, 753);
    door.door_nip = picture(hub, *group, "door_nip", 539, 305);
    return group;
}

void init(const std::shared_ptr<Door>& door, Hub& hub, flashAniAutoTarget& animator) {
    auto data = std::make_shared<AniData>();
    data->aniStream = {{"open_back", {1, 1, 1, 0}},
                       {"open_nip", {2, 5, 1, 0}},
                       {"close_back", {6, 6, 1, 0}},
                       {"close_nip", {7, 8, 1, 0}}};
    AniStep fade = step("o", 500);
    fade.a = 0;
    std::weak_ptr<Door> weak = door;
    // The door owns the table, so the hook holds it weakly. With touchAvail_auto false, touches
    // stay as they are and the host has to allow them.
    fade.one = [&hub, weak](engine::Node&) {
        auto d = weak.lock();
        if (d && d->touchAvail_auto) {
            hub.reading.touchAvail = true;
        } else {
            engine::logLine("door init : ", "need to open the door menually");
        }
    };
    // The streams count these from 1. open_nip runs steps 2 to 5 in 500 + 500 + 300 + 100 = 1400
    // ms; open_back waits 1000 ms and fades for 500, so the fade ends last, at about 1500 ms.
    data->steps = {fade,
                   pose("oq", 500, 200, 250, -23, 0.7f),
                   pose("oq", 500, -200, 500, 23, 0.5f),
                   gone(300, 500),
                   gone(100, -500),
                   step("o", 500),
                   pose("oq", 500, 200, -250, -23, 0.5f),
                   step("oq", 500)};
    door->ani_door = data;
    for (const auto& img : {door->door_back, door->door_nip}) {
        if (!img) continue;
        animator.init(*img);
        animator.follow(*img);
    }
}

void open(Door& door, flashAniAutoTarget& animator) {
    if (!door.door_back || !door.door_nip) return;
    animator.readyGo(*door.door_back, door.ani_door, "open_back", kBackDelayMs);
    animator.readyGo(*door.door_nip, door.ani_door, "open_nip");
}

void close(Door& door, Hub& hub, flashAniAutoTarget& animator) {
    // Comes before the picture check, so touches go off even for a door without pictures.
    hub.reading.touchAvail = false;
    if (!door.door_back || !door.door_nip) return;
    animator.readyGo(*door.door_back, door.ani_door, "close_back");
    animator.readyGo(*door.door_nip, door.ani_door, "close_nip");
}

}  // namespace fablorin::door
