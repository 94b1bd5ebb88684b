// The step animator: moves each prepared object through named streams of
// eased steps, or lets it chase spring goals that follow a finger.
//
// Every object keeps its whole animation state in its StepAnimatorState; the
// animator holds only the hub (for the page's timer stash) and the sound
// operation of step sounds. Each followed object has its own repeating tick,
// a page timer under the object's name bound to the object: it ends when the
// object is removed, when the page is left, or when the name is taken by a
// new tick. The tick runs once per frame.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/animation/aniData.h"
#include "kelpmorBase/animation/stepAnimator.h"

namespace fablorin {

struct Hub;

// Changes played at once by changeValue: toData[i] goes into step whereData[i].
struct ChangeOptions {
    AniDataPtr aniData;  // null: the object's own table
    std::string aniName;
    std::vector<int> whereData;
    std::vector<AniStep> toData;
    std::optional<double> delay;  // default 0; the stream's own delay never applies
};

// The scroll-linked reveal's data: the hidden pose and where the window starts.
struct FollowData {
    float x = 0, y = 0, a = 1, r = 0, xs = 1, ys = 1;  // hidden pose: offsets, alpha, rotation, scales
    float delayGap = 0, moreBox = 0, rootGap = 0;
};

class flashAniAutoTarget final : public StepAnimator {
public:
    using MakeSound = std::function<void(int sound)>;

    // The screen height the reveal's window is measured on.
    static constexpr float kScreenHeight = 800;
    static constexpr double kTickMs = 10;

    explicit flashAniAutoTarget(Hub& hub, MakeSound makeSound = {});

    // The table every object gets from init: "appear", "disappear", "pop",
    // "beganAni", "endedAni". One for the process: changeValue edits it in place.
    static const AniDataPtr& defaultTable();

    void init(engine::Node& obj) override;
    void init(engine::Node& obj, const AnimatorInit& options) override;
    void follow(engine::Node& obj) override;
    // Streams of the object's own table.
    void readyGo(engine::Node& obj, const std::string& stream) override;
    void readyGo(engine::Node& obj, const std::string& stream, double delayMs) override;
    // A stream of any table, after its own delay unless one is given.
    void readyGo(engine::Node& obj, const AniDataPtr& data, const std::string& stream,
                 std::optional<double> delayMs = std::nullopt);
    // Plays the stream once with the changed steps, changed in the table
    // itself: every object that plays it sees the change.
    void changeValue(engine::Node& obj, const ChangeOptions& options);
    using StepAnimator::forceCont;
    // Spring goals from a display object (its rotation, scales and alpha too).
    void forceCont(engine::Node& obj, const engine::Node& source, const ForceOptions& options);
    // Applies start values with the object's present addXY; the stream goes on.
    void reset(engine::Node& obj, const AnimatorSet& set);

    // Scroll-linked reveal: prepare and follow; compute the pose for the
    // scroller's travel; chase that pose.
    void followInit(engine::Node& obj, const FollowData& data);
    static void followGetData(const engine::Node& scroller, engine::Node& obj);
    void followCont(engine::Node& obj);

    void away();

    // One tick of the object at the clock reading nowMs (tests and the bench
    // call it directly; follow's timer calls it every frame).
    static void tick(engine::Node& obj, double nowMs, const MakeSound& makeSound);

private:
    Hub& hub_;
    MakeSound makeSound_;
};

}  // namespace fablorin
