/*
 * Moves display objects from a periodic tick, either through timed streams of eased steps or by a
 * spring chase toward goals. What a tick does depends on the status in the object's
 * StepAnimatorState: Play eases from a recorded start pose, Force closes part of the gap to the
 * goals, and other states leave the object still. Offsets and limits are measured from the rest
 * place in TweenBoxState. init has to run before a stream can start, because it records that place
 * and sets the status that start checks. User callbacks run inside the tick and may start another
 * stream, so a generation counter tells the tick when to stop.
 */
#include "kelpmorBase/animation/flashAniAutoTarget.h"

#include <algorithm>
#include <cmath>

#include "kelpmorBase/animation/moveCals.h"
#include "kelpmorBase/animation/findAnchorXY.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "platform/Log.h"

namespace fablorin {

namespace {

constexpr const char* kWho = "flashAniAutoTarget";
constexpr float kCenterG = 1000;
constexpr double kForceDelay = 30;
constexpr double kRevealSpeed = 0.1;
constexpr float kRevealFadeReach = 300;

// The order here fixes what index i means in each Corners array and in a step's corners: even
// entries are x, odd entries are y, so index 5 is y3.
constexpr float engine::CornerOffsets::*kCorner[8] = {
    &engine::CornerOffsets::x1, &engine::CornerOffsets::y1, &engine::CornerOffsets::x2, &engine::CornerOffsets::y2,
    &engine::CornerOffsets::x3, &engine::CornerOffsets::y3, &engine::CornerOffsets::x4, &engine::CornerOffsets::y4};

void say(const std::string& message) { engine::logLine(kWho, message); }

engine::Shape* shapeOf(engine::Node& n) { return dynamic_cast<engine::Shape*>(&n); }

// The rest place the object's tween box recorded, or the fallback.
float firstXOr(const engine::Node& obj, float fallback) {
    const TweenBoxState* t = obj.ext<TweenBoxState>();
    return t && t->firstX ? *t->firstX : fallback;
}
float firstYOr(const engine::Node& obj, float fallback) {
    const TweenBoxState* t = obj.ext<TweenBoxState>();
    return t && t->firstY ? *t->firstY : fallback;
}

// Start values: offsets from the rest place with addXY, else absolute.
void applyStart(engine::Node& obj, StepAnimatorState& d, const AnimatorSet& set) {
    // Both are read before the pose is written, since without a recorded rest place the fallback
    // is the object's present position. With rest x 200 and set.x -50, addXY gives 150; without
    // addXY the object goes to -50.
    const float fx = firstXOr(obj, obj.x), fy = firstYOr(obj, obj.y);
    // A key missing from the set takes its default, not the object's present value: a set holding
    // just x also puts rotation at 0 and scales and alpha at 1.
    Pose{.x = d.addXY ? fx + set.x.value_or(0) : set.x.value_or(0),
         .y = d.addXY ? fy + set.y.value_or(0) : set.y.value_or(0),
         .rotation = set.r.value_or(0),
         .xScale = set.xs.value_or(1),
         .yScale = set.ys.value_or(1),
         .alpha = set.a.value_or(1)}
        .applyTo(obj);
    if (engine::Shape* shape = shapeOf(obj)) {
        // Unlike the pose, corners without a value keep what the shape has now.
        for (int i = 0; i < 8; ++i)
            if (set.corners[i]) shape->path.*kCorner[i] = *set.corners[i];
    }
    d.ring = set.s.value_or(0);
}

void applyLimits(engine::Node& obj, const StepAnimatorState& d) {
    // Limits are distances from the rest place, and 0 means no limit on that side. With rest x 100
    // and rightSpace 40, an x of 160 is pulled back to 140.
    const float fx = firstXOr(obj, obj.x), fy = firstYOr(obj, obj.y);
    if (d.rightSpace != 0 && obj.x > fx + d.rightSpace) obj.x = fx + d.rightSpace;
    if (d.leftSpace != 0 && obj.x < fx - d.leftSpace) obj.x = fx - d.leftSpace;
    if (d.topSpace != 0 && obj.y < fy - d.topSpace) obj.y = fy - d.topSpace;
    if (d.bottomSpace != 0 && obj.y > fy + d.bottomSpace) obj.y = fy + d.bottomSpace;
}

// The corners lean toward a multiple of the chosen table, the multiple kept
// within a hundredth of the object's size.
void bendCorners(engine::Shape& shape, StepAnimatorState& d) {
    const engine::Bounds box = shape.localBox();
    const Corners* table = nullptr;
    float limit = 0, spring = 0;
    if (d.pathWay == "wayX") {
        // The sign of the spring picks the side. A spring of 0 falls to the second table, but the
        // multiple is then 0 too, so the corners lean back to 0.
        table = d.pathSpringX > 0 ? &d.targetsFromLeft : &d.targetsFromRight;
        limit = box.width() / 100;
        spring = d.pathSpringX;
    } else if (d.pathWay == "wayY") {
        table = d.pathSpringY > 0 ? &d.targetsFromTop : &d.targetsFromBottom;
        limit = box.height() / 100;
        spring = d.pathSpringY;
    } else {
        return;
    }
    // For a box 200 wide the limit is 2, so a spring of 5 becomes 2. A table entry of 10 then
    // gives a goal of 20, and with swipeSpeed 0.3 a corner at 0 moves to 6 in this tick.
    d.pathSpring = std::clamp(spring, -limit, limit);
    for (int i = 0; i < 8; ++i) {
        d.smoothCorners[i] = (*table)[i] * d.pathSpring;
        float& corner = shape.path.*kCorner[i];
        corner += d.swipeSpeed * (d.smoothCorners[i] - corner);
    }
}

void tickForce(engine::Node& obj, StepAnimatorState& d, double now) {
    // Goals are sampled, not followed live: forceCont may write forceX and the others at any time,
    // but the chase sees them at the next sampling. With a delay of 30 and ticks at 0, 10, 20 and
    // so on, goals taken at 0 are released at 40 and taken afresh at 50.
    if (!d.delayCheck_force) {
        d.target_forceX = d.forceX;
        d.target_forceY = d.forceY;
        d.target_forceR = d.forceR;
        d.target_forceXS = d.forceXS;
        d.target_forceYS = d.forceYS;
        d.target_forceA = d.forceA;
        d.delayCheckTime_force = now;
        d.delayCheck_force = true;
    }
    if (now - d.delayCheckTime_force > d.delay_force) d.delayCheck_force = false;
    // A fixed share of the remaining gap is closed per tick, whatever time has passed, so the pace
    // depends on the tick rate. From 0 toward 100 at 0.05 the value goes to 5, then 9.75.
    const auto k = static_cast<float>(d.speed_force);
    if (!d.blockX) obj.x += k * (d.target_forceX - obj.x);
    if (!d.blockY) obj.y += k * (d.target_forceY - obj.y);
    if (!d.blockR) obj.rotation += k * (d.target_forceR - obj.rotation);
    if (!d.blockXS) obj.xScale += k * (d.target_forceXS - obj.xScale);
    if (!d.blockYS) obj.yScale += k * (d.target_forceYS - obj.yScale);
    if (!d.blockA) obj.alpha += k * (d.target_forceA - obj.alpha);
    applyLimits(obj, d);
    if (!d.moreXY) return;
    engine::Shape* shape = shapeOf(obj);
    if (!shape) return;
    // A pathWay takes precedence over followCorners, since bendCorners writes smoothCorners
    // itself; followCorners chases whatever values are already there.
    if (!d.pathWay.empty()) {
        bendCorners(*shape, d);
    } else if (d.followCorners) {
        for (int i = 0; i < 8; ++i) {
            float& corner = shape->path.*kCorner[i];
            corner += d.swipeSpeed * (d.smoothCorners[i] - corner);
        }
    }
}

// The step's keys become the targets and functions of the object.
void takeStep(StepAnimatorState& d, const AniStep& step) {
    // Missing keys mean the neutral pose, not "unchanged": a step without alpha eases back to 1,
    // and one without x and y heads for the rest place when addXY is on. The same goes for
    // corners, whose default is 0.
    AniPlay& p = d.aniPlay;
    p.destin = {.x = step.x.value_or(0),
                .y = step.y.value_or(0),
                .rotation = step.r.value_or(0),
                .xScale = step.xs.value_or(1),
                .yScale = step.ys.value_or(1),
                .alpha = step.a.value_or(1)};
    for (int i = 0; i < 8; ++i) p.destinCorners[i] = step.corners[i].value_or(0);
    p.onStart = step.ons;
    p.onMove = step.onm;
    p.onEnd = step.one;
    d.ring = step.s.value_or(0);
}

void recordStart(engine::Node& obj, StepAnimatorState& d, const engine::Shape* corners) {
    AniPlay& p = d.aniPlay;
    // Taken anew as each step begins, so a step continues from wherever the object stands,
    // including changes made between steps.
    p.start = Pose::of(obj);
    if (corners)
        for (int i = 0; i < 8; ++i) p.startCorners[i] = corners->path.*kCorner[i];
}

void tickPlay(engine::Node& obj, StepAnimatorState& d, double now, const flashAniAutoTarget::MakeSound& makeSound) {
    AniPlay& p = d.aniPlay;
    const AniDataPtr data = p.moveData;  // held for the tick: a callback may start another table
    if (!data) {
        d.status = AnimatorStatus::Away;
        return;
    }
    // start raises the generation, so a difference after a callback means p now describes another
    // stream. Every callback that can lead to further work in this tick is followed by this check;
    // going on would mix the old step's values into the new play state.
    const unsigned generation = p.generation;
    auto replaced = [&] { return p.generation != generation; };
    engine::Shape* corners = d.moreXY ? shapeOf(obj) : nullptr;

    if (!p.beganTHave) {
        // The wait is counted from the first tick that sees the stream, not from the readyGo call.
        // delayCheck stays set between steps, so the delay comes before the first step and later
        // steps or repeats begin at once.
        if (!d.delayCheck) {
            d.delayCheckTime = now;
            d.delayCheck = true;
        }
        if (p.delay > now - d.delayCheckTime) return;
        p.beganT = now;
        recordStart(obj, d, corners);
        p.onStartReady = true;
        d.onEndFinish = false;
    }
    const AniStep* step = data->step(p.turn);
    if (!step) {
        say("no step " + std::to_string(p.turn) + " : " + obj.name);
        d.status = AnimatorStatus::Away;
        return;
    }
    const double elapsed = now - p.beganT;
    // The curve and, further down, the duration are read from the table in each tick, while
    // targets and callbacks are copied once as the step begins. A table edited in mid-step
    // therefore changes the pace at once but the destination not until the step is next begun.
    moveCals::Curve curve = step->e ? moveCals::curveOf(*step->e) : nullptr;
    if (!p.beganTHave) {
        takeStep(d, *step);
        p.beganTHave = true;
        if (!curve) say("no easing " + step->e.value_or("") + " in step " + std::to_string(p.turn) + " : linear");
    }
    if (!curve) curve = moveCals::curveOf("l");
    if (p.onStartReady) {
        p.onStartReady = false;
        // Called through a copy: the callback may start a stream, which wipes aniPlay and would
        // destroy the stored function while it is still running.
        if (AniFn f = p.onStart) {
            f(obj);
            if (replaced()) return;
        }
        if (d.ring != 0 && makeSound) {
            makeSound(d.ring);
            if (replaced()) return;
        }
    }

    p.destinT = step->t.value_or(0);
    // With addXY the target is an offset, so the rest place is added to the change. Rest 200,
    // start 200 and target -50 give 200 - unit for unit - a change of -50, ending at 150.
    const float fx = firstXOr(obj, 0), fy = firstYOr(obj, 0);
    const float changeX = d.addXY ? p.destin.x - p.start.x + fx : p.destin.x - p.start.x;
    const float changeY = d.addXY ? p.destin.y - p.start.y + fy : p.destin.y - p.start.y;

    // The comparison is strict, so a tick at exactly the step's duration still belongs to the step
    // and lands on the target. A step of duration 0 shows its target in its first tick and ends in
    // a later one.
    if (elapsed > p.destinT) {
        if (AniFn f = p.onEnd) {
            f(obj);
            // Suppresses onMove in the tick that ran onEnd; the flag is cleared when the next step
            // begins.
            d.onEndFinish = true;
            if (replaced()) return;
        }
        if (p.turn == p.endAni) {
            // A repeat count of 0 loops without end. repeatTurn starts at 1 and counts passes, so
            // with a count of 2 the first end raises it to 2 and the second end stops the stream.
            if (p.repeatAni == 0) {
                p.turn = p.startAni;
                p.beganTHave = false;
            } else if (p.repeatTurn >= p.repeatAni) {
                // The stream is over: the object keeps the values of the tick before.
                d.status = AnimatorStatus::Away;
                // Runs after the status is set to Away and is followed by a return, so a stream
                // started in resetPos keeps its Play status.
                if (d.resetPos) {
                    engine::logLine(kWho, "item is resetted");
                    SelfFn f = d.resetPos;
                    f(obj);
                }
                return;
            } else {
                ++p.repeatTurn;
                p.turn = p.startAni;
                p.beganTHave = false;
            }
        } else {
            ++p.turn;
            p.beganTHave = false;
        }
    }
    if (AniFn f = p.onMove; f && !d.onEndFinish) {
        f(obj);
        if (replaced()) return;
    }

    // The tick that ends a step still eases at its own elapsed time, past the step's end.
    auto at = [&](float b, float c) {
        // Without a duration there is no fraction to ease over, so the value goes straight to its
        // target.
        return static_cast<float>(p.destinT > 0 ? moveCals::ease(curve, elapsed, b, c, p.destinT) : b + c);
    };
    const Pose &s = p.start, &e = p.destin;
    Pose{.x = at(s.x, changeX),
         .y = at(s.y, changeY),
         .rotation = at(s.rotation, e.rotation - s.rotation),
         .xScale = at(s.xScale, e.xScale - s.xScale),
         .yScale = at(s.yScale, e.yScale - s.yScale),
         .alpha = at(s.alpha, e.alpha - s.alpha)}
        .applyTo(obj);
    if (corners)
        for (int i = 0; i < 8; ++i)
            corners->path.*kCorner[i] = at(p.startCorners[i], p.destinCorners[i] - p.startCorners[i]);
    // The pose is computed from the recorded start each time, so clamping here does not disturb
    // the curve: the object waits at the limit and moves again when the curve comes back inside.
    applyLimits(obj, d);
}

void mergeStep(AniStep& into, const AniStep& from) {
    // Keys that are set overwrite, the rest stay: merging t 500 into a step with t 300 and alpha 0
    // gives t 500 and alpha 0. A merge can therefore replace a key or callback but not remove one.
    auto take = [](auto& to, const auto& value) {
        if (value) to = value;
    };
    take(into.e, from.e);
    take(into.t, from.t);
    take(into.x, from.x);
    take(into.y, from.y);
    take(into.r, from.r);
    take(into.xs, from.xs);
    take(into.ys, from.ys);
    take(into.a, from.a);
    for (int i = 0; i < 8; ++i) take(into.corners[i], from.corners[i]);
    take(into.s, from.s);
    take(into.ons, from.ons);
    take(into.onm, from.onm);
    take(into.one, from.one);
}

AniDataPtr makeDefaultTable() {
    auto data = std::make_shared<AniData>();
    // Each stream here covers a single step, numbered from 1, so these numbers must keep matching
    // the order in which the steps are listed below.
    data->aniStream = {{"appear", {1, 1, 1, 0}},
                       {"disappear", {2, 2, 1, 0}},
                       {"pop", {3, 3, 1, 0}},
                       {"beganAni", {4, 4, 1, 0}},
                       {"endedAni", {5, 5, 1, 0}}};
    AniStep appear, disappear, pop, began, ended;
    // With no pose keys, takeStep's defaults make this step ease from any start values to the rest
    // place at full scale and alpha.
    appear.e = "oba", appear.t = 300;
    disappear.e = "oba", disappear.t = 500, disappear.a = 0;
    pop.e = "oba", pop.t = 700;
    began.e = "o", began.t = 300, began.xs = 0.9f, began.ys = 0.9f;
    ended.e = "oba", ended.t = 300;
    data->steps = {appear, disappear, pop, began, ended};
    return data;
}

// Readies a stream; false (with a line) when the object or the stream cannot play.
bool start(engine::Node& obj, const AniDataPtr& data, const std::string& stream, std::optional<double> delayMs) {
    // All checks come before the first write, so a refused start leaves a stream already playing
    // as it was.
    StepAnimatorState* d = obj.ext<StepAnimatorState>();
    if (!d || d->status == AnimatorStatus::None) {
        say("not prepared : " + obj.name);
        return false;
    }
    if (!data) {
        say("no table for " + stream + " : " + obj.name);
        return false;
    }
    auto it = data->aniStream.find(stream);
    if (it == data->aniStream.end()) {
        say("no stream " + stream + " : " + obj.name);
        return false;
    }
    const AniStream& s = it->second;
    // Steps count from 1. Checking the last number against the table is enough for the upper end,
    // as first may not exceed it.
    if (s.first < 1 || s.first > s.last || !data->step(s.last)) {
        say("stream " + stream + " is outside its table : " + obj.name);
        return false;
    }
    AniPlay& p = d->aniPlay;
    // The counter has to survive the wipe of aniPlay, or a tick whose callback came here could not
    // tell that its stream was replaced.
    const unsigned generation = p.generation + 1;
    p = AniPlay{};
    p.generation = generation;
    p.moveData = data;
    p.startAni = p.turn = s.first;
    p.endAni = s.last;
    p.repeatTurn = 1;
    p.repeatAni = s.repeat;
    p.delay = delayMs.value_or(s.delay);
    d->delayCheck = false;
    d->delayCheckTime = 0;
    d->status = AnimatorStatus::Play;
    return true;
}

}  // namespace

flashAniAutoTarget::flashAniAutoTarget(Hub& hub, MakeSound makeSound) : hub_(hub), makeSound_(std::move(makeSound)) {}

const AniDataPtr& flashAniAutoTarget::defaultTable() {
    static const AniDataPtr table = makeDefaultTable();
    return table;
}

void flashAniAutoTarget::init(engine::Node& obj) { init(obj, AnimatorInit{}); }

void flashAniAutoTarget::init(engine::Node& obj, const AnimatorInit& o) {
    StepAnimatorState& dAnim = obj.ensureExt<StepAnimatorState>();
    TweenBoxState& dTween = obj.ensureExt<TweenBoxState>();
    // The position is written after findAnchor, so the object ends on the marker's coordinates,
    // and these become the rest place below.
    if (o.center) {
        findAnchorXY::findAnchor(*o.center, obj);
        obj.x = o.center->x;
        obj.y = o.center->y;
    }
    dAnim.status = AnimatorStatus::Away;
    dAnim.addXY = true;
    dAnim.aniIn = defaultTable();
    // Recorded before applyStart moves the object, so start offsets do not shift the rest place:
    // at x 200 with a start offset of -50, the object begins at 150 but rests at 200.
    dTween.firstX = obj.x;
    dTween.firstY = obj.y;
    dAnim.leftSpace = dAnim.rightSpace = dAnim.topSpace = dAnim.bottomSpace = 0;
    dAnim.delayCheck = false;
    dAnim.delayCheckTime = 0;
    dAnim.forceX = dAnim.target_forceX = obj.x;
    dAnim.forceY = dAnim.target_forceY = obj.y;
    dAnim.forceR = dAnim.target_forceR = 0;
    dAnim.forceXS = dAnim.target_forceXS = 1;
    dAnim.forceYS = dAnim.target_forceYS = 1;
    dAnim.forceA = dAnim.target_forceA = 1;
    dAnim.speed_force = 0.05;
    dAnim.delay_force = 0;
    dAnim.delayCheck_force = false;
    dAnim.delayCheckTime_force = 0;
    dAnim.blockX = dAnim.blockY = dAnim.blockR = dAnim.blockXS = dAnim.blockYS = dAnim.blockA = false;
    dAnim.moreXY = false;
    dAnim.pathWay.clear();
    dAnim.pathSpringX = dAnim.pathSpringY = dAnim.pathSpring = 0;
    dAnim.targetsFromLeft = dAnim.targetsFromRight = dAnim.targetsFromTop = dAnim.targetsFromBottom = Corners{};
    dAnim.smoothCorners = Corners{};
    dAnim.followCorners = false;
    dAnim.swipeSpeed = 0.3f;
    dAnim.ring = 0;
    dAnim.onEndFinish = false;
    // Raising the count also makes a tick stop if init was called from one of its callbacks.
    // aniReveal is left untouched, which followInit relies on.
    const unsigned generation = dAnim.aniPlay.generation + 1;
    dAnim.aniPlay = AniPlay{};
    dAnim.aniPlay.generation = generation;
    if (o.set) {
        // Must be settled before applyStart, which reads it to decide between offsets and absolute
        // values.
        if (o.set->addXY == 0) dAnim.addXY = false;
        if (o.set->addXY == 1) dAnim.addXY = true;
        applyStart(obj, dAnim, *o.set);
        // Overrides the x and y just applied, while the recorded rest place stays.
        if (o.center_g) obj.x = obj.y = kCenterG;
    }
}

void flashAniAutoTarget::follow(engine::Node& obj) {
    std::string key = obj.name;
    if (key.empty()) {
        key = "aniTarget_" + std::to_string(obj.id());
        say("an object without a name ticks as " + key);
    }
    engine::Timers& timers = hub_.rt.timers();
    if (timers.isActive(hub_.timerStash.get(key))) say("the tick under " + key + " is replaced");
    // The object must already be owned by a shared pointer, or shared_from_this throws. The
    // callback holds a weak pointer so that it does not keep the object alive, and a copy of the
    // sound function so that it does not depend on this animator; the runtime is held by reference
    // and must outlive the timer.
    const engine::NodePtr self = obj.shared_from_this();
    std::weak_ptr<engine::Node> weak = self;
    engine::Runtime& rt = hub_.rt;
    MakeSound sound = makeSound_;
    hub_.timerStash.put(key, timers.every(
                                 kTickMs,
                                 [weak, &rt, sound] {
                                     if (auto n = weak.lock()) tick(*n, rt.now(), sound);
                                 },
                                 0, self));
}

void flashAniAutoTarget::tick(engine::Node& obj, double nowMs, const MakeSound& makeSound) {
    StepAnimatorState* d = obj.ext<StepAnimatorState>();
    if (!d) return;
    const double now = std::floor(nowMs);  // whole ms, as the stamps
    // An object that is Away keeps its timer, so a later readyGo or followCont needs no new
    // follow.
    if (d->status == AnimatorStatus::Force) tickForce(obj, *d, now);
    else if (d->status == AnimatorStatus::Play) tickPlay(obj, *d, now, makeSound);
}

void flashAniAutoTarget::readyGo(engine::Node& obj, const std::string& stream) {
    const StepAnimatorState* d = obj.ext<StepAnimatorState>();
    // No delay is passed, so the stream's own applies. An object without state gets the default
    // table here and is then turned away by start.
    start(obj, d && d->aniIn ? d->aniIn : defaultTable(), stream, std::nullopt);
}

void flashAniAutoTarget::readyGo(engine::Node& obj, const std::string& stream, double delayMs) {
    const StepAnimatorState* d = obj.ext<StepAnimatorState>();
    start(obj, d && d->aniIn ? d->aniIn : defaultTable(), stream, delayMs);
}

void flashAniAutoTarget::readyGo(engine::Node& obj, const AniDataPtr& data, const std::string& stream,
                                 std::optional<double> delayMs) {
    start(obj, data, stream, delayMs);
}

void flashAniAutoTarget::changeValue(engine::Node& obj, const ChangeOptions& o) {
    StepAnimatorState* d = obj.ext<StepAnimatorState>();
    if (!d || d->status == AnimatorStatus::None) {
        say("not prepared : " + obj.name);
        return;
    }
    // Changed in place: every object playing the table, the shared default included, sees the change.
    const AniDataPtr data = o.aniData ? o.aniData : d->aniIn ? d->aniIn : defaultTable();
    // Starting first means a refused stream leaves the table unedited. The edits below still reach
    // the first step, because its targets are read in a later tick.
    if (!start(obj, data, o.aniName, o.delay.value_or(0))) return;
    // Replaces the stream's own repeat count, so even an endless stream plays a single pass.
    d->aniPlay.repeatAni = 1;
    // Entries are paired by index and a surplus in the longer list is ignored. A bad step number
    // skips its own pair: for a table of 5 steps, {2, 9} changes step 2 and logs 9.
    const std::size_t n = std::min(o.whereData.size(), o.toData.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int where = o.whereData[i];
        if (where < 1 || where > static_cast<int>(data->steps.size())) {
            say("no step " + std::to_string(where) + " to change : " + obj.name);
            continue;
        }
        mergeStep(data->steps[where - 1], o.toData[i]);
    }
}

void flashAniAutoTarget::forceCont(engine::Node& obj, const engine::Node& source, const ForceOptions& o) {
    StepAnimatorState& d = obj.ensureExt<StepAnimatorState>();
    d.delay_force = o.delay.value_or(kForceDelay);
    d.speed_force = o.speed.value_or(0.05);
    // Writes goals without touching the status, so nothing moves until the object is in Force. An
    // explicit option wins over the source, and a blocked value keeps its earlier goal.
    if (!d.blockX) d.forceX = o.x.value_or(source.x);
    if (!d.blockY) d.forceY = o.y.value_or(source.y);
    if (!d.blockR) d.forceR = o.r.value_or(source.rotation);
    if (!d.blockXS) d.forceXS = o.xs.value_or(source.xScale);
    if (!d.blockYS) d.forceYS = o.ys.value_or(source.yScale);
    if (!d.blockA) d.forceA = o.a.value_or(source.alpha);
}

void flashAniAutoTarget::reset(engine::Node& obj, const AnimatorSet& set) {
    StepAnimatorState* d = obj.ext<StepAnimatorState>();
    if (!d || d->status == AnimatorStatus::None) {
        say("not prepared : " + obj.name);
        return;
    }
    // A pose set before a step begins becomes that step's start. Once the step has begun, the next
    // tick computes the pose from the recorded start and overwrites this one.
    applyStart(obj, *d, set);
}

void flashAniAutoTarget::followInit(engine::Node& obj, const FollowData& data) {
    AniReveal& r = obj.ensureExt<StepAnimatorState>().aniReveal;
    // The same values serve twice: here as the hidden end of the reveal, and below as start
    // values, which init reads as offsets from the rest place.
    r.hide = {.x = data.x, .y = data.y, .rotation = data.r, .xScale = data.xs, .yScale = data.ys, .alpha = data.a};
    r.followDelay = data.delayGap, r.moreBox = data.moreBox, r.rootGap = data.rootGap;
    AnimatorInit o;
    o.set = AnimatorSet{};
    o.set->x = data.x, o.set->y = data.y, o.set->a = data.a, o.set->r = data.r;
    o.set->xs = data.xs, o.set->ys = data.ys;
    init(obj, o);
    follow(obj);
}

void flashAniAutoTarget::followGetData(const engine::Node& scroller, engine::Node& obj) {
    StepAnimatorState& dAnim = obj.ensureExt<StepAnimatorState>();
    TweenBoxState& dTween = obj.ensureExt<TweenBoxState>();
    AniReveal& r = dAnim.aniReveal;
    const TweenBoxState* s = scroller.ext<TweenBoxState>();
    // Positive when the scroller has moved up: from rest y 0 to y -600 the travel is 600.
    const float travel = (s && s->firstY ? *s->firstY : scroller.y) - scroller.y;
    const float h = obj.localBox().height();
    const float fx = dTween.firstX.value_or(obj.x), fy = dTween.firstY.value_or(obj.y);
    // The window opens at the object's own rest place, or at rootGap when that is not 0. With rest
    // y 1200, height 100 and the other terms 0, it starts at 1200 - 800 - 50 = 350 and ends at
    // 450.
    const float windowStart = r.rootGap == 0 ? r.moreBox + fy - kScreenHeight - h / 2 + r.followDelay
                                             : r.moreBox - kScreenHeight + r.rootGap + r.followDelay;
    const float windowEnd = windowStart + h;
    float p = 0, q = 0;
    if (travel < windowStart) {
        p = q = 0;
    } else if (travel <= windowEnd) {
        // In that window a travel of 400 gives 0.5, so a hidden y offset of 60 is down to 30. A
        // height of 0 shrinks the window to a point and counts as fully shown, avoiding a division
        // by zero.
        p = q = h > 0 ? (travel - windowStart) / h : 1;
    } else if (travel <= windowEnd + kRevealFadeReach) {
        p = q = 1;
    } else {
        // Beyond the reach, here past 750, alpha returns to its hidden value while place, rotation
        // and scale stay shown. The jump is softened by followCont's chase.
        p = 1, q = 0;
    }
    const Pose& hide = r.hide;
    r.follow = {.x = fx + hide.x * (1 - p),
                .y = fy + hide.y * (1 - p),
                .rotation = hide.rotation * (1 - p),
                .xScale = 1 + (hide.xScale - 1) * (1 - p),
                .yScale = 1 + (hide.yScale - 1) * (1 - p),
                .alpha = 1 + (hide.alpha - 1) * (1 - q)};
}

void flashAniAutoTarget::followCont(engine::Node& obj) {
    StepAnimatorState& d = obj.ensureExt<StepAnimatorState>();
    // Ends the ticking of any stream in play, since a tick serves one status. followGetData has to
    // run beforehand for the pose to match the present scroll.
    d.status = AnimatorStatus::Force;
    const AniReveal& r = d.aniReveal;
    ForceOptions o;
    o.delay = kForceDelay;
    o.speed = kRevealSpeed;
    const Pose& to = r.follow;
    o.x = to.x, o.y = to.y, o.a = to.alpha, o.r = to.rotation, o.xs = to.xScale, o.ys = to.yScale;
    // The object stands in as its own source, but with each option filled in above none of its
    // values are read.
    forceCont(obj, obj, o);
}

void flashAniAutoTarget::away() { say("away is activated"); }

}  // namespace fablorin
