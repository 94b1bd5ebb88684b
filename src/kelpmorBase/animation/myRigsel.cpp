/*
 * Loads skeletons by name into one table and drives them from timers. getRigsel fills an entry,
 * hangs the images on a group and starts a timer that calls update with the entry. A group's
 * operations pass its stored name back to the wrapper, which looks the entry up again and does
 * nothing when the name is unknown. Entry, timer and group have separate lives, so the links from
 * group and timer to the entry are weak.
 */
#include "kelpmorBase/animation/myRigsel.h"

#include <algorithm>

#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fablorin::myRigsel {
namespace {

void say(const std::string& message) { engine::logLine("myRigsel", message); }

}  // namespace

// ---- the group's operations ----

void RigselGroup::play(const std::string& animation, bool loop, bool queue) {
    // Both tests matter here and in the operations below. A group whose skeleton was replaced has
    // an expired entry, so it cannot drive the newer skeleton that now goes by the same name.
    if (owner_ && entry()) owner_->playAnim(rigName_, animation, loop, queue);
}
void RigselGroup::remove() {
    if (owner_ && entry()) owner_->remove(rigName_);
}
void RigselGroup::setSpeed(double divisor) {
    if (owner_ && entry()) owner_->setSpeed(rigName_, divisor);
}
void RigselGroup::reset() {
    if (owner_ && entry()) owner_->reset(rigName_);
}
void RigselGroup::setMix(const std::string& from, const std::string& to, double seconds) {
    if (owner_ && entry()) owner_->setMix(rigName_, from, to, seconds);
}
void RigselGroup::flipX(bool flag) {
    // True picks the horizontal flip, false in flipY the vertical one.
    if (owner_ && entry()) owner_->flip(rigName_, true, flag);
}
void RigselGroup::flipY(bool flag) {
    if (owner_ && entry()) owner_->flip(rigName_, false, flag);
}

// ---- the wrapper ----

Rigsel::~Rigsel() {
    // The timer callbacks hold a bare pointer to this wrapper, so they must be cancelled before it
    // goes.
    for (auto& [name, e] : OBJ) rt_.timers().cancel(e->timerId);
}

std::shared_ptr<Entry> Rigsel::find(const std::string& name) const {
    auto it = OBJ.find(name);
    return it != OBJ.end() ? it->second : nullptr;
}

void Rigsel::stop(Entry& e) { rt_.timers().cancel(e.timerId); }

std::size_t Rigsel::running() const {
    return static_cast<std::size_t>(
        std::count_if(OBJ.begin(), OBJ.end(), [this](const auto& kv) { return rt_.timers().isActive(kv.second->timerId); }));
}

std::shared_ptr<RigselGroup> Rigsel::getRigsel(const std::string& name, const std::string& folder) {
    // Skeletons whose group left the display are stopped already: free them.
    std::erase_if(OBJ, [](const auto& kv) { return !kv.second->skeleton->group()->alive(); });
    // The old skeleton goes before the new description is read, so a failed load leaves no
    // skeleton under this name.
    if (auto old = find(name)) {
        say("a second skeleton " + name + " replaces the first");
        // Erasing the entry alone would leave its timer firing with nothing to update.
        stop(*old);
        OBJ.erase(name);
    }
    const std::string description = rt_.files().path(folder + "skeleton.json", engine::Folder::Resource);
    auto data = engine::readSkeletonData(description);
    if (!data) {
        say("cannot load skeleton " + name + " : " + data.error());
        return nullptr;
    }
    auto e = std::make_shared<Entry>();
    e->skeletonData = std::make_shared<const engine::SkeletonData>(std::move(data.value()));
    e->baseFolder = folder;
    auto group = std::make_shared<RigselGroup>();
    group->name = name;
    // The group gets the wrapper, the name and the entry together; its operations need the three
    // of them.
    group->owner_ = this;
    group->rigName_ = name;
    group->entry_ = e;
    const engine::Files& files = rt_.files();
    e->skeleton = std::make_unique<engine::Skeleton>(e->skeletonData, group, [&](const engine::SlotData& slot) {
        return engine::newImageRect(nullptr, files.path(folder + slot.attachment + ".png", engine::Folder::Resource),
                                    slot.width, slot.height);
    });
    e->stateData = std::make_shared<engine::AnimationStateData>();
    e->state = std::make_unique<engine::AnimationState>(e->skeletonData, e->stateData);
    for (const std::string& anim : e->skeletonData->animationNames()) {
        say(anim);
        group->animationList.push_back(anim);
    }
    // Starting the clock here makes the first update count from loading, not from 0.
    e->lastUpdate = rt_.now();
    // The timer holds the entry weakly. A shared pointer in the callback would keep a replaced
    // skeleton alive for as long as the timer exists.
    std::weak_ptr<Entry> weak = e;
    e->timerId = rt_.timers().every(
        1,
        [this, weak] {
            if (auto live = weak.lock()) update(*live);
        },
        0, group);
    OBJ[name] = e;
    return group;
}

// Real time is turned into animation time: 16 ms at the default divisor 1000 advance 0.016 s, and
// at 500 they advance 0.032 s, twice as fast. The order is fixed: advance the state, pose the
// bones from it, then compute the world transforms from the new pose.
void Rigsel::update(Entry& e) {
    const double now = rt_.now();
    const double elapsed = now - e.lastUpdate;
    e.lastUpdate = now;
    e.state->update(elapsed / e.divisor);
    e.state->apply(*e.skeleton);
    e.skeleton->updateWorldTransform();
}

void Rigsel::playAnim(const std::string& name, const std::string& animation, bool loop, bool queue) {
    auto e = find(name);
    if (!e) return;
    bool known = true;
    // A queued animation follows what track 0 already holds. An immediate one first returns to the
    // setup pose, so that bones it does not move keep nothing of the previous animation. That
    // return happens even when the name turns out to be unknown.
    if (queue) {
        known = e->state->addAnimation(0, animation, loop, 0);
    } else {
        e->skeleton->setToSetupPose();
        known = e->state->setAnimation(0, animation, loop);
    }
    if (!known) say(name + " has no animation " + animation);
}

void Rigsel::remove(const std::string& name) {
    // After this the name is still found, so later calls still reach the entry, but no timer
    // advances it.
    auto e = find(name);
    if (!e) return;
    stop(*e);  // the entry stays until a skeleton of the same name replaces it
    say("V:remove is activated");
}

void Rigsel::reset(const std::string& name) {
    if (auto e = find(name)) e->skeleton->setToSetupPose();
}

void Rigsel::setProperty(const std::string& name, const std::vector<std::pair<std::string, double>>& list) {
    auto e = find(name);
    if (!e) return;
    engine::Skeleton& s = *e->skeleton;
    for (const auto& [nm, v] : list) {
        if (nm == "x") s.x = static_cast<float>(v);
        else if (nm == "y") s.y = static_cast<float>(v);
        else if (nm == "flipX") s.flipX = v != 0;
        else if (nm == "flipY") s.flipY = v != 0;
        else say(name + " has no property " + nm);
    }
    // One transform update after the whole list shows the new values at once, even on a stopped
    // skeleton.
    s.updateWorldTransform();
}

void Rigsel::setMix(const std::string& name, const std::string& from, const std::string& to, double seconds) {
    if (auto e = find(name)) e->stateData->setMix(from, to, seconds);
}

void Rigsel::setSpeed(const std::string& name, double divisor) {
    auto e = find(name);
    if (!e) return;
    // update divides by this value: 0 would give no finite step and a negative one would run time
    // backwards. A refused divisor leaves the old speed in force.
    if (divisor > 0) e->divisor = divisor;
    else say(name + " : speed divisor must be above 0");
}

void Rigsel::flip(const std::string& name, bool horizontal, bool flag) {
    auto e = find(name);
    if (!e) return;
    (horizontal ? e->skeleton->flipX : e->skeleton->flipY) = flag;
    e->skeleton->updateWorldTransform();
}

Rigsel& rigsel(Hub& hub) {
    if (!hub.services.myRigsel) hub.services.myRigsel = std::make_shared<Rigsel>(hub.rt);
    return *hub.services.myRigsel;
}

}  // namespace fablorin::myRigsel
