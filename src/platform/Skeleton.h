// A small 2D skeletal-animation runtime: bones in a tree, slots that show an
// image on a bone, and animations that key the bones' rotation, translation
// and scale with linear or stepped curves (format: docs/effects-format.md).
//
// A bone's world transform: its position is its local position carried by
// the parent's world rotation and scale; its rotation adds to the parent's,
// its scale multiplies the parent's (no shear). Each slot is an Image in the
// skeleton's group, in slot order, placed from its bone's world transform.
//
// AnimationState plays animations on tracks: set replaces what a track plays,
// add queues behind it (a queued entry starts when the one before it ends:
// for a looping one, at the end of its current run), with an optional
// crossfade between two animations (AnimationStateData's mix durations).
// Time is in seconds.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"
#include "platform/Result.h"

namespace engine {

struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for a root
    BonePose setup;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // image name; empty: the slot shows nothing
    float x = 0, y = 0, rotation = 0, width = 0, height = 0, alpha = 1;
};

enum class Curve { Linear, Stepped };

struct Key {
    double time = 0;  // seconds
    float a = 0, b = 0;  // rotate: a; translate and scale: a = x, b = y
    Curve curve = Curve::Linear;  // from this key to the next
};

struct BoneTimeline {
    int bone = 0;
    std::vector<Key> rotate, translate, scale;  // sorted by time
};

struct AnimationData {
    std::string name;
    double duration = 0;  // seconds: the last key's time unless given
    std::vector<BoneTimeline> bones;
};

struct SkeletonData {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<AnimationData> animations;  // in the file's order

    int findBone(const std::string& name) const;
    const AnimationData* findAnimation(const std::string& name) const;
    std::vector<std::string> animationNames() const;
};

// Checks every reference (parents, slot bones, keyed bones) and every key.
Result<SkeletonData> parseSkeletonData(const nlohmann::json& description);
Result<SkeletonData> readSkeletonData(const std::string& path);

class Skeleton {
public:
    // Makes the image of a slot's attachment.
    using ImageFactory = std::function<std::shared_ptr<Image>(const SlotData&)>;

    // Fills group with one image per slot, in the setup pose.
    Skeleton(std::shared_ptr<const SkeletonData> data, std::shared_ptr<Group> group, const ImageFactory& makeImage);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<Group>& group() const { return group_; }
    // The bones' local pose, which animations write.
    std::vector<BonePose> pose;
    bool flipX = false, flipY = false;
    float x = 0, y = 0;  // the root's origin in the group

    void setBonesToSetupPose();
    // Setup pose, then the slots placed.
    void setToSetupPose();
    // Places every slot's image from the bones' pose.
    void updateWorldTransform();
    // Image of slot i (null for a slot without attachment).
    const std::shared_ptr<Image>& slotImage(std::size_t i) const { return images_.at(i); }

    struct World {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    const std::vector<World>& world() const { return world_; }

private:
    std::shared_ptr<const SkeletonData> data_;
    std::shared_ptr<Group> group_;
    std::vector<std::shared_ptr<Image>> images_;
    std::vector<World> world_;
};

class AnimationStateData {
public:
    void setMix(const std::string& from, const std::string& to, double seconds) { mixes_[{from, to}] = seconds; }
    double mix(const std::string& from, const std::string& to) const;
    double defaultMix = 0;

private:
    std::map<std::pair<std::string, std::string>, double> mixes_;
};

class AnimationState {
public:
    AnimationState(std::shared_ptr<const SkeletonData> data, std::shared_ptr<const AnimationStateData> mixes);

    struct Entry {
        const AnimationData* animation = nullptr;
        bool loop = false;
        double delay = 0;  // seconds after the entry before it ends
        double time = 0;   // seconds played
    };

    // Plays the animation on the track at once; false for an unknown name.
    bool setAnimation(int track, const std::string& name, bool loop);
    // Queues it behind what the track holds (at once on an empty track).
    bool addAnimation(int track, const std::string& name, bool loop, double delay);
    void clearTracks() { tracks_.clear(); }
    // The entry playing on a track, or null.
    const Entry* current(int track) const;
    std::size_t queued(int track) const;

    void update(double seconds);
    // Writes the tracks' pose into the skeleton's bones (from the setup pose).
    void apply(Skeleton& skeleton) const;

private:
    struct Track {
        std::optional<Entry> current, previous;
        std::deque<Entry> queue;
        double nextAt = -1;  // the current entry's time at which the queue's head starts
        double mixTime = 0, mixDuration = 0;
    };
    void armNext(Track& t) const;
    void start(Track& t, Entry next, double time) const;

    std::shared_ptr<const SkeletonData> data_;
    std::shared_ptr<const AnimationStateData> mixes_;
    std::map<int, Track> tracks_;
};

}  // namespace engine
