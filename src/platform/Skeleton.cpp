/*
 * Loads skeleton descriptions, plays their animations and places the slot images. Parsing turns
 * names into indexes in SkeletonData, which Skeleton and AnimationState then share as constant
 * data. AnimationState::update moves the tracks' clocks and hands over to queued entries; apply
 * then rewrites the skeleton's local pose from the setup pose. Images do not move until
 * Skeleton::updateWorldTransform carries that pose down the bone tree, so a frame needs update,
 * apply and updateWorldTransform in that order.
 */
#include "platform/Skeleton.h"

#include <algorithm>
#include <cmath>

#include "platform/Files.h"
#include "platform/JsonParse.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

using Json = nlohmann::json;

// Reads an optional number field; a field of another type is an error.
bool number(const Json& o, const char* key, float& out, std::string& err, const std::string& where) {
    auto it = o.find(key);
    // A missing field succeeds and leaves out as it was, so the caller's initial value serves as
    // the default.
    if (it == o.end()) return true;
    if (!it->is_number()) {
        err = where + ": \"" + key + "\" is not a number";
        return false;
    }
    out = it->get<float>();
    return true;
}

// Works like number: an absent key keeps out's value, and only a wrong type fails, with err naming
// the place, as in: bones[2]: "name" is not a string.
bool text(const Json& o, const char* key, std::string& out, std::string& err, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_string()) {
        err = where + ": \"" + key + "\" is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// A list of keys: {"time": s, "value": v} for rotate, {"time", "x", "y"} otherwise.
bool readKeys(const Json& list, bool single, float defaultValue, std::vector<Key>& out, std::string& err,
              const std::string& where) {
    if (!list.is_array()) {
        err = where + ": not a list of keys";
        return false;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& k = list[i];
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!k.is_object()) {
            err = at + ": not a key";
            return false;
        }
        Key key;
        // The default is the neutral value, 0 for rotate and translate and 1 for scale, so a scale
        // key that gives only "x" leaves the y scale unchanged.
        key.a = key.b = defaultValue;
        float time = 0;
        if (!number(k, "time", time, err, at)) return false;
        if (time < 0) {
            err = at + ": negative time";
            return false;
        }
        key.time = time;
        // A single-valued key fills only a; otherwise both x and y must read well. The || binds
        // tighter than the ?:, so it belongs to the second case alone.
        if (single ? !number(k, "value", key.a, err, at) : !number(k, "x", key.a, err, at) || !number(k, "y", key.b, err, at))
            return false;
        std::string curve = "linear";
        if (!text(k, "curve", curve, err, at)) return false;
        if (curve == "stepped") key.curve = Curve::Stepped;
        else if (curve != "linear") {
            err = at + ": curve \"" + curve + "\" is neither \"linear\" nor \"stepped\"";
            return false;
        }
        // sample searches by time and needs this order. Equal times are allowed and make the value
        // jump at that moment.
        if (!out.empty() && key.time < out.back().time) {
            err = at + ": keys out of time order";
            return false;
        }
        out.push_back(key);
    }
    return true;
}

// The keyed values at time t (a, b).
std::pair<float, float> sample(const std::vector<Key>& keys, double t) {
    // keys must not be empty; applyAnimation checks that before each call. Outside the keyed range
    // the first or last value holds, with no extrapolation.
    if (t <= keys.front().time) return {keys.front().a, keys.front().b};
    if (t >= keys.back().time) return {keys.back().a, keys.back().b};
    // Finds the first key later than t. The two returns above ensure that it is neither the first
    // key nor the end, so the key before it exists.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const Key& k) { return v < k.time; });
    const Key& k1 = *next;
    const Key& k0 = *(next - 1);
    if (k0.curve == Curve::Stepped || k1.time <= k0.time) return {k0.a, k0.b};
    // The fraction of the way from k0 to k1. With 0 at 0 s and 90 at 2 s, t = 0.5 gives f = 0.25
    // and a value of 22.5.
    const float f = static_cast<float>((t - k0.time) / (k1.time - k0.time));
    return {k0.a + (k1.a - k0.a) * f, k0.b + (k1.b - k0.b) * f};
}

// An alpha of 0 keeps current and 1 gives target. Rotations are mixed as plain numbers without
// wrapping, so halfway from 350 to 10 is 180.
float mixTo(float current, float target, float alpha) { return current + (target - current) * alpha; }

// Blends one animation into what pose already holds, touching only the channels it keys. Keys are
// relative to the setup pose: rotation and translation are added to it, scale multiplies it. pose
// must have an entry for each bone in data.
void applyAnimation(const AnimationData& anim, double time, bool loop, float alpha, const SkeletonData& data,
                    std::vector<BonePose>& pose) {
    double t = time;
    // For a duration of 2 and a time of 5, a looping animation is sampled at 1 and any other holds
    // at 2. A duration of 0 is kept away from fmod, which would give NaN.
    if (anim.duration > 0) t = loop ? std::fmod(time, anim.duration) : std::min(time, anim.duration);
    else t = 0;
    for (const BoneTimeline& tl : anim.bones) {
        const BonePose& setup = data.bones[static_cast<std::size_t>(tl.bone)].setup;
        BonePose& p = pose[static_cast<std::size_t>(tl.bone)];
        // With a setup rotation of 30 and a key of 20 the target is 50; a pose at 30 mixed with
        // alpha 0.5 becomes 40.
        if (!tl.rotate.empty()) p.rotation = mixTo(p.rotation, setup.rotation + sample(tl.rotate, t).first, alpha);
        if (!tl.translate.empty()) {
            const auto [x, y] = sample(tl.translate, t);
            p.x = mixTo(p.x, setup.x + x, alpha);
            p.y = mixTo(p.y, setup.y + y, alpha);
        }
        if (!tl.scale.empty()) {
            const auto [x, y] = sample(tl.scale, t);
            p.scaleX = mixTo(p.scaleX, setup.scaleX * x, alpha);
            p.scaleY = mixTo(p.scaleY, setup.scaleY * y, alpha);
        }
    }
}

}  // namespace

// Returns -1 for an unknown name. The parser relies on this both to refuse duplicate names and to
// catch bad references.
int SkeletonData::findBone(const std::string& name) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the animations vector, so it holds only while that vector is alive and
// unchanged. AnimationState keeps such pointers and shares ownership of the data for that reason.
const AnimationData* SkeletonData::findAnimation(const std::string& name) const {
    for (const AnimationData& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

std::vector<std::string> SkeletonData::animationNames() const {
    std::vector<std::string> out;
    for (const AnimationData& a : animations) out.push_back(a.name);
    return out;
}

// Stops at the first error. Bones are read first because slots and animations look up their bone
// names in out.bones.
Result<SkeletonData> parseSkeletonData(const Json& d) {
    if (!d.is_object()) return fail("the description is not a JSON object");
    SkeletonData out;
    std::string err;
    const auto bones = d.find("bones");
    if (bones == d.end() || !bones->is_array() || bones->empty()) return fail("\"bones\" is not a list of bones");
    for (std::size_t i = 0; i < bones->size(); ++i) {
        const Json& b = (*bones)[i];
        const std::string at = "bones[" + std::to_string(i) + "]";
        if (!b.is_object()) return fail(at + ": not a bone");
        BoneData bone;
        std::string parent;
        // The chain stops at the first bad field, so err describes that one. Absent fields keep
        // the defaults of BonePose.
        if (!text(b, "name", bone.name, err, at) || !text(b, "parent", parent, err, at) ||
            !number(b, "x", bone.setup.x, err, at) || !number(b, "y", bone.setup.y, err, at) ||
            !number(b, "rotation", bone.setup.rotation, err, at) || !number(b, "scaleX", bone.setup.scaleX, err, at) ||
            !number(b, "scaleY", bone.setup.scaleY, err, at))
            return fail(err);
        if (bone.name.empty()) return fail(at + ": no name");
        if (out.findBone(bone.name) >= 0) return fail(at + ": a second bone \"" + bone.name + "\"");
        if (!parent.empty()) {
            // The bone itself is not in out.bones yet, so naming itself or a later bone fails. A
            // parent's index is therefore smaller than its child's, which rules out cycles and
            // lets updateWorldTransform work in one pass.
            bone.parent = out.findBone(parent);
            if (bone.parent < 0) return fail(at + ": parent \"" + parent + "\" is not an earlier bone");
        }
        out.bones.push_back(std::move(bone));
    }
    if (auto slots = d.find("slots"); slots != d.end()) {
        if (!slots->is_array()) return fail("\"slots\" is not a list");
        for (std::size_t i = 0; i < slots->size(); ++i) {
            const Json& s = (*slots)[i];
            const std::string at = "slots[" + std::to_string(i) + "]";
            if (!s.is_object()) return fail(at + ": not a slot");
            SlotData slot;
            std::string bone;
            if (!text(s, "name", slot.name, err, at) || !text(s, "bone", bone, err, at) ||
                !text(s, "attachment", slot.attachment, err, at) || !number(s, "x", slot.x, err, at) ||
                !number(s, "y", slot.y, err, at) || !number(s, "rotation", slot.rotation, err, at) ||
                !number(s, "width", slot.width, err, at) || !number(s, "height", slot.height, err, at) ||
                !number(s, "alpha", slot.alpha, err, at))
                return fail(err);
            // A slot without "bone" looks up an empty name and fails too, as no bone may have an
            // empty name.
            slot.bone = out.findBone(bone);
            if (slot.bone < 0) return fail(at + ": no bone \"" + bone + "\"");
            out.slots.push_back(std::move(slot));
        }
    }
    if (auto anims = d.find("animations"); anims != d.end()) {
        if (!anims->is_object()) return fail("\"animations\" is not an object of animations by name");
        for (auto it = anims->begin(); it != anims->end(); ++it) {
            const std::string at = "animations." + it.key();
            if (!it->is_object()) return fail(at + ": not an animation");
            AnimationData anim;
            anim.name = it.key();
            // Negative stands for "not given"; the choice is made once all keys are read.
            float duration = -1;
            if (!number(*it, "duration", duration, err, at)) return fail(err);
            double last = 0;
            if (auto keyed = it->find("bones"); keyed != it->end()) {
                if (!keyed->is_object()) return fail(at + ".bones: not an object of timelines by bone");
                for (auto b = keyed->begin(); b != keyed->end(); ++b) {
                    const std::string bat = at + ".bones." + b.key();
                    BoneTimeline tl;
                    tl.bone = out.findBone(b.key());
                    if (tl.bone < 0) return fail(bat + ": no such bone");
                    if (!b->is_object()) return fail(bat + ": not a timeline");
                    for (auto k = b->begin(); k != b->end(); ++k) {
                        const std::string kat = bat + "." + k.key();
                        bool done = false;
                        if (k.key() == "rotate") done = readKeys(*k, true, 0, tl.rotate, err, kat);
                        else if (k.key() == "translate") done = readKeys(*k, false, 0, tl.translate, err, kat);
                        else if (k.key() == "scale") done = readKeys(*k, false, 1, tl.scale, err, kat);
                        else err = kat + ": neither \"rotate\", \"translate\" nor \"scale\"";
                        // Reached with done false for a bad key list and for an unknown timeline
                        // name alike; err is set in both cases.
                        if (!done) return fail(err);
                    }
                    // Each list is in time order, so its back is its latest key. Rotation ending
                    // at 1.5 and scale at 2 give a last of 2.
                    for (const auto* keys : {&tl.rotate, &tl.translate, &tl.scale})
                        if (!keys->empty()) last = std::max(last, keys->back().time);
                    anim.bones.push_back(std::move(tl));
                }
            }
            // A given duration may be shorter or longer than the keys. An explicit 0 is kept and
            // pins the animation to its start.
            anim.duration = duration >= 0 ? duration : last;
            out.animations.push_back(std::move(anim));
        }
    }
    return out;
}

Result<SkeletonData> readSkeletonData(const std::string& path) {
    auto text = Files::readAt(path);
    if (!text) return fail(text.error());
    const auto d = parseJson(text.value());
    // A failed parse shows up as a discarded value, with the cause in reason.
    if (d.value.is_discarded()) return fail(path + ": " + d.reason);
    auto data = parseSkeletonData(d.value);
    if (!data) return fail(path + ": " + data.error());
    return data;
}

// ---- Skeleton ----

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data, std::shared_ptr<Group> group, const ImageFactory& makeImage)
    : data_(std::move(data)), group_(std::move(group)) {
    for (const SlotData& slot : data_->slots) {
        // The factory may also return null; such a slot is treated like one without an attachment.
        std::shared_ptr<Image> img = slot.attachment.empty() ? nullptr : makeImage(slot);
        if (img) {
            img->name = slot.name;
            group_->insert(img);
        }
        // Null images are stored too, so that images_[i] belongs to data_->slots[i] for every i.
        images_.push_back(std::move(img));
    }
    setToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    // pose is public and may have been resized from outside; this restores one entry per bone,
    // which applyAnimation needs for its indexing.
    pose.resize(data_->bones.size());
    for (std::size_t i = 0; i < pose.size(); ++i) pose[i] = data_->bones[i].setup;
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    updateWorldTransform();
}

void Skeleton::updateWorldTransform() {
    world_.resize(data_->bones.size());
    // One pass is enough because a parent comes before its children, so world_[parent] is already
    // up to date.
    for (std::size_t i = 0; i < world_.size(); ++i) {
        const BonePose& p = pose[i];
        World& w = world_[i];
        const int parent = data_->bones[i].parent;
        if (parent < 0) {
            // The skeleton's own x and y are added to roots only; other bones receive them through
            // their parents.
            w = {x + p.x, y + p.y, p.rotation, p.scaleX, p.scaleY};
            continue;
        }
        const World& pw = world_[static_cast<std::size_t>(parent)];
        const float r = pw.rotation * kDegToRad, cs = std::cos(r), sn = std::sin(r);
        // The local offset is scaled by the parent, then rotated. A parent at (10, 0) with
        // rotation 90 and scale 2 puts a child with local (5, 0) at (10, 10).
        const float lx = p.x * pw.scaleX, ly = p.y * pw.scaleY;
        w = {pw.x + lx * cs - ly * sn, pw.y + lx * sn + ly * cs, pw.rotation + p.rotation, pw.scaleX * p.scaleX,
             pw.scaleY * p.scaleY};
    }
    for (std::size_t i = 0; i < images_.size(); ++i) {
        Image* img = images_[i].get();
        if (!img) continue;
        const SlotData& slot = data_->slots[i];
        // The slot's offset is carried by its bone in the same way as a child bone's is by its
        // parent.
        const World& w = world_[static_cast<std::size_t>(slot.bone)];
        const float r = w.rotation * kDegToRad, cs = std::cos(r), sn = std::sin(r);
        const float lx = slot.x * w.scaleX, ly = slot.y * w.scaleY;
        float px = w.x + lx * cs - ly * sn, py = w.y + lx * sn + ly * cs;
        float rot = w.rotation + slot.rotation, sx = w.scaleX, sy = w.scaleY;
        // A mirror turns the rotation the other way and flips the image along one axis.
        if (flipX) {
            // The mirror is about the group's origin, so the skeleton's x is mirrored as well,
            // while world_ keeps the unflipped values. With both flips the rotation is negated
            // twice and comes back to its value.
            px = -px;
            rot = -rot;
            sx = -sx;
        }
        if (flipY) {
            py = -py;
            rot = -rot;
            sy = -sy;
        }
        img->x = px;
        img->y = py;
        img->rotation = rot;
        img->xScale = sx;
        img->yScale = sy;
        // Written on each call, so an alpha set directly on the image lasts only until the next
        // one.
        img->alpha = slot.alpha;
    }
}

// ---- Animation state ----

double AnimationStateData::mix(const std::string& from, const std::string& to) const {
    auto it = mixes_.find({from, to});
    return it != mixes_.end() ? it->second : defaultMix;
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const AnimationStateData> mixes)
    : data_(std::move(data)), mixes_(std::move(mixes)) {}

// Uses find so that asking about an unused track does not create it. The entry lives inside the
// track, so the pointer must not be used after clearTracks.
const AnimationState::Entry* AnimationState::current(int track) const {
    auto it = tracks_.find(track);
    return it != tracks_.end() && it->second.current ? &*it->second.current : nullptr;
}

// Counts waiting entries only, not the one playing.
std::size_t AnimationState::queued(int track) const {
    auto it = tracks_.find(track);
    return it != tracks_.end() ? it->second.queue.size() : 0;
}

// Makes next the track's current entry, with time as the part of it already played. The mix
// duration is looked up first, while t.current is still the outgoing entry.
void AnimationState::start(Track& t, Entry next, double time) const {
    const double mix = t.current ? mixes_->mix(t.current->animation->name, next.animation->name) : 0;
    // At most two entries are blended: starting during a crossfade drops the older one at once.
    t.previous.reset();
    if (mix > 0) t.previous = t.current;
    t.mixDuration = mix;
    t.mixTime = time;
    next.time = time;
    t.current = next;
    // Marks the queue's head as having no start time yet; armNext computes one only in that state.
    t.nextAt = -1;
}

// The queue's head starts when the current entry ends: a looping one at the
// end of the run it is in.
void AnimationState::armNext(Track& t) const {
    // Once set, the start time stays, so entries added behind the head do not shift it.
    if (t.queue.empty() || !t.current || t.nextAt >= 0) return;
    const Entry& c = *t.current;
    const double d = c.animation->duration;
    double end = d;
    // With d = 2 and c.time = 5 the run in progress ends at (2 + 1) * 2 = 6. The 1e-9 makes a time
    // that rounding left just short of a multiple count as having reached it. A looping animation
    // of zero length ends at once.
    if (c.loop) end = d > 0 ? (std::floor(c.time / d + 1e-9) + 1) * d : c.time;
    // An entry that ended long ago must not set a start in the past: with d = 1 and c.time = 3 the
    // next starts at 3 plus its delay.
    t.nextAt = std::max(end, c.time) + t.queue.front().delay;
}

bool AnimationState::setAnimation(int track, const std::string& name, bool loop) {
    const AnimationData* anim = data_->findAnimation(name);
    if (!anim) return false;
    // The track is created only after the name is known to exist, so a failed call changes
    // nothing.
    Track& t = tracks_[track];
    t.queue.clear();
    start(t, Entry{anim, loop, 0, 0}, 0);
    return true;
}

bool AnimationState::addAnimation(int track, const std::string& name, bool loop, double delay) {
    const AnimationData* anim = data_->findAnimation(name);
    if (!anim) return false;
    Track& t = tracks_[track];
    if (!t.current) {
        // Nothing is playing to wait for, so the delay has no effect here.
        start(t, Entry{anim, loop, delay, 0}, 0);
        return true;
    }
    t.queue.push_back(Entry{anim, loop, delay, 0});
    armNext(t);
    return true;
}

void AnimationState::update(double seconds) {
    if (seconds <= 0) return;
    for (auto& [id, t] : tracks_) {
        if (!t.current) continue;
        t.current->time += seconds;
        // The outgoing animation keeps moving while it fades out.
        if (t.previous) t.previous->time += seconds;
        t.mixTime += seconds;
        if (t.previous && t.mixTime >= t.mixDuration) t.previous.reset();
        // Entries that end within this step hand over, the rest of the step going on.
        while (!t.queue.empty() && t.nextAt >= 0 && t.current->time >= t.nextAt) {
            // With nextAt = 2 and a current time of 2.3, the next entry begins 0.3 s in, so no
            // time is lost between entries.
            const double over = t.current->time - t.nextAt;
            Entry next = t.queue.front();
            t.queue.pop_front();
            start(t, next, over);
            // start cleared nextAt, so the new head needs its own time. This also lets one long
            // step pass through several short entries.
            armNext(t);
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    // Without this reset each call would blend onto the previous frame's result, and bones no
    // longer keyed would keep their last pose.
    skeleton.setBonesToSetupPose();
    // The map runs in rising track number, so a higher track is applied over the lower ones in the
    // channels it keys.
    for (const auto& [id, t] : tracks_) {
        if (!t.current) continue;
        if (t.previous) {
            // The outgoing animation goes in at full weight and the current one is mixed over it:
            // 0.2 s into a mix of 0.5 s gives alpha 0.4.
            applyAnimation(*t.previous->animation, t.previous->time, t.previous->loop, 1, *data_, skeleton.pose);
            const float alpha = t.mixDuration > 0 ? static_cast<float>(std::min(1.0, t.mixTime / t.mixDuration)) : 1;
            applyAnimation(*t.current->animation, t.current->time, t.current->loop, alpha, *data_, skeleton.pose);
        } else {
            applyAnimation(*t.current->animation, t.current->time, t.current->loop, 1, *data_, skeleton.pose);
        }
    }
}

}  // namespace engine
