// The skeletal runtime (bones, slots, keys, tracks) and the wrapper that puts
// the sample skeletons on screen.
#include <gtest/gtest.h>

#include "kelpmorBase/animation/myRigsel.h"
#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"
#include "platform/Skeleton.h"
#include "support/test_support.h"

using fablorin::myRigsel::Rigsel;
using fablorin::myRigsel::RigselGroup;
using testsupport::HeadlessApp;

namespace {

// The sample that make() loads. getRigsel takes the skeleton's name separately, so this same
// sample can run as "rigselAni_down", "spinner" or "other".
constexpr const char* kDown = "rigsel/progressAni_down";

// A two-bone arm: the hand hangs 100 px right of the shoulder.
const char* kArm = R"({
  "bones": [{"name": "shoulder", "x": 10, "y": 20}, {"name": "hand", "parent": "shoulder", "x": 100}],
  "slots": [{"name": "upper", "bone": "shoulder", "attachment": "a", "x": 50, "width": 100, "height": 10},
            {"name": "fist", "bone": "hand", "attachment": "b", "width": 20, "height": 20}],
  "animations": {
    "swing": {"bones": {"shoulder": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}}},
    "jump": {"bones": {"hand": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1, "x": 0, "y": -50}]}}},
    "lift": {"bones": {"shoulder": {"rotate": [{"time": 0, "value": -90}]}}},
    "grow": {"duration": 2, "bones": {"shoulder": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 2, "y": 3}]}}}
  }})";

// Holds one skeleton and the animation state that poses it. The group and the mix table come from
// their member initialisers, so both exist before the constructor body passes them on. state
// shares the same mixes object, which lets a test set a mix after construction.
struct Arm {
    std::shared_ptr<const engine::SkeletonData> data;
    std::shared_ptr<engine::Group> group = engine::newGroup();
    std::unique_ptr<engine::Skeleton> skeleton;
    std::shared_ptr<engine::AnimationStateData> mixes = std::make_shared<engine::AnimationStateData>();
    std::unique_ptr<engine::AnimationState> state;

    Arm() {
        auto parsed = engine::parseSkeletonData(nlohmann::json::parse(kArm));
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(parsed) << parsed.error();
        data = std::make_shared<const engine::SkeletonData>(parsed.value());
        // The path names no real file, so these tests need no pictures. The image takes its size
        // from the slot, and the tests read its position, rotation and scale.
        skeleton = std::make_unique<engine::Skeleton>(data, group, [](const engine::SlotData& s) {
            return engine::newImageRect(nullptr, "/nonexistent/" + s.attachment + ".png", s.width, s.height);
        });
        state = std::make_unique<engine::AnimationState>(data, mixes);
    }
    // The order matters: update moves the track time on, apply turns that time into bone poses,
    // and updateWorldTransform carries the poses through the bone tree to the slot images. Without
    // the last call the images would still show the previous step.
    void step(double seconds) {
        state->update(seconds);
        state->apply(*skeleton);
        skeleton->updateWorldTransform();
    }
    // Index 1 is the second entry of "slots" in kArm, so reordering the slots there would make
    // this return the wrong image.
    const engine::Image& fist() const { return *skeleton->slotImage(1); }
};

TEST(Skeleton, SlotsFollowTheirBonesThroughTheTree) {
    engine::LogCapture quiet;
    Arm arm;
    EXPECT_EQ(arm.group->numChildren(), 2u);
    // The shoulder is at x 10 and the slot adds 50, which gives 60. The fist has no offset of its
    // own, so it sits on the hand bone at 10 + 100 = 110.
    EXPECT_NEAR(arm.skeleton->slotImage(0)->x, 60, 1e-3);  // slot offset in the shoulder's space
    EXPECT_NEAR(arm.fist().x, 110, 1e-3);
    EXPECT_NEAR(arm.fist().y, 20, 1e-3);

    ASSERT_TRUE(arm.state->setAnimation(0, "swing", false));
    arm.step(0.5);  // shoulder at 45 degrees: the hand swings round it
    // Half of the one-second turn to 90 degrees is 45 degrees, or 0.785398 radians. The 100 px arm
    // then puts the fist at about (80.7, 90.7).
    EXPECT_NEAR(arm.fist().x, 10 + 100 * std::cos(0.785398), 1e-2);
    EXPECT_NEAR(arm.fist().y, 20 + 100 * std::sin(0.785398), 1e-2);
    EXPECT_NEAR(arm.fist().rotation, 45, 1e-3);
    arm.step(5);  // a non-looping animation holds its last key
    // At 5.5 s the rotation stays at 90 degrees, so the whole arm length goes into y: 20 + 100 =
    // 120, while x falls back to the shoulder's 10.
    EXPECT_NEAR(arm.fist().x, 10, 1e-2);
    EXPECT_NEAR(arm.fist().y, 120, 1e-2);

    arm.state->setAnimation(0, "grow", false);
    arm.step(1);  // the parent's scale carries the hand's offset and multiplies its scale
    // The shoulder's scale of 2 stretches the offset: 10 + 100 * 2 = 210. The result also shows
    // that swing's 90 degrees are gone, since with them x would still be 10.
    EXPECT_NEAR(arm.fist().x, 210, 1e-2);
    EXPECT_NEAR(arm.fist().xScale, 2, 1e-3);
    EXPECT_NEAR(arm.fist().yScale, 3, 1e-3);

    // The flip mirrors the finished pose about the group's origin, shoulder position included, so
    // 210 becomes -210. It takes effect at the next updateWorldTransform, with no new apply.
    arm.skeleton->flipX = true;
    arm.skeleton->updateWorldTransform();
    EXPECT_NEAR(arm.fist().x, -210, 1e-2);
    EXPECT_NEAR(arm.fist().xScale, -2, 1e-3);
}

TEST(Skeleton, SteppedKeysHoldAndLinearKeysBlend) {
    engine::LogCapture quiet;
    Arm arm;
    arm.state->setAnimation(0, "jump", true);
    arm.step(0.99);
    EXPECT_NEAR(arm.fist().y, 20, 1e-3);  // stepped: the first key until the second
    // The time is now 1.01 s, which wraps to 0.01 s. Without the loop the second key would hold
    // and y would be 20 - 50 = -30.
    arm.step(0.02);                       // past 1 s: loops back onto the stepped key
    EXPECT_NEAR(arm.fist().y, 20, 1e-3);
    arm.state->setAnimation(0, "swing", true);
    // The new animation starts from its own zero, so a quarter of 90 degrees is 22.5, whatever
    // time jump had reached.
    arm.step(0.25);
    EXPECT_NEAR(arm.fist().rotation, 22.5, 1e-3);
    arm.step(1.0);  // looped: 0.25 s into the second run
    EXPECT_NEAR(arm.fist().rotation, 22.5, 1e-3);
}

TEST(Skeleton, QueuedEntriesFollowAndMixesCrossfade) {
    engine::LogCapture quiet;
    Arm arm;
    arm.state->addAnimation(0, "swing", false, 0);  // an empty track starts it at once
    // The delay counts from the end of swing, so grow is due at 1 + 0.5 = 1.5 s. Until then swing
    // stays current, as the check at 1.4 s shows.
    arm.state->addAnimation(0, "grow", true, 0.5);
    EXPECT_EQ(arm.state->current(0)->animation->name, "swing");
    EXPECT_EQ(arm.state->queued(0), 1u);
    arm.step(1.4);
    EXPECT_EQ(arm.state->current(0)->animation->name, "swing");
    arm.step(0.2);  // swing ended at 1 s, the delay at 1.5 s: grow is 0.1 s in
    EXPECT_EQ(arm.state->current(0)->animation->name, "grow");
    // The total is 1.6 s, and the 0.1 s beyond the due time goes into grow instead of being lost
    // at the change.
    EXPECT_NEAR(arm.state->current(0)->time, 0.1, 1e-9);

    Arm mixed;
    // The mix is set for the change from swing to lift and lasts 0.5 s.
    mixed.mixes->setMix("swing", "lift", 0.5);
    mixed.state->setAnimation(0, "swing", true);
    // A third of a second brings swing to 30 degrees before the change.
    mixed.step(1.0 / 3);
    mixed.state->setAnimation(0, "lift", true);
    mixed.step(0.25);  // half-way through the mix: swing runs on to 52.5 degrees, lift holds -90
    // Both animations weigh one half here: (52.5 - 90) / 2 = -18.75 degrees. If swing stood still
    // during the mix, the result would be (30 - 90) / 2 = -30.
    EXPECT_NEAR(mixed.fist().rotation, (52.5 - 90) / 2, 0.01);
    // The mix is now 0.75 s old, longer than its 0.5 s, so swing no longer has a share.
    mixed.step(0.5);
    EXPECT_NEAR(mixed.fist().rotation, -90, 1e-3);
}

TEST(SkeletonFormat, BadDescriptionsAreRefusedWithTheirPlace) {
    // Each pair holds a description and a piece of the error it must cause. The texts are all
    // well-formed JSON, so the refusal comes from parseSkeletonData and not from the JSON parser,
    // which would throw.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"bones": []})", "\"bones\""},
        {R"({"bones": [{"name": "a", "parent": "b"}]})", "parent \"b\""},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "second bone"},
        {R"({"bones": [{"name": "a", "x": "far"}]})", "bones[0]: \"x\""},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})", "slots[0]: no bone"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"q": {}}}}})", "animations.m.bones.q: no such bone"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"spin": []}}}}})", "animations.m.bones.a.spin"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate": [{"time": 0, "curve": "bezier"}]}}}}})",
         "curve \"bezier\""},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0.5}]}}}}})",
         "rotate[1]: keys out of time order"},
    };
    for (const auto& [text, fragment] : cases) {
        auto r = engine::parseSkeletonData(nlohmann::json::parse(text));
        ASSERT_FALSE(r) << text;
        // Searching for a fragment pins the place and the cause but leaves the rest of the message
        // free to change.
        EXPECT_NE(r.error().find(fragment), std::string::npos) << r.error();
    }
}

// ---- the wrapper on the sample skeletons ----

struct Wrapper : ::testing::Test {
    // The hub is built on the app and the rig comes from the hub, so these three members must keep
    // this order. Each test gets a fresh fixture and so its own hub.
    HeadlessApp app;
    fablorin::Hub hub{*app};
    Rigsel& rig = fablorin::myRigsel::rigsel(hub);

    // Puts the group on the stage, because a skeleton that is off the display stops updating. A
    // failed load is returned as null for the caller to check.
    std::shared_ptr<RigselGroup> make(const std::string& name) {
        auto g = rig.getRigsel(name, kDown);
        if (g) app->stage().insert(g);
        return g;
    }
    // Dereferences the lookup directly, so it may be used just on skeletons that have a slot image
    // named "arrow".
    static float arrowY(const RigselGroup& g) { return g.findByName("arrow")->y; }
};

TEST_F(Wrapper, TheSampleLoadsWithItsAnimationsInTheSetupPose) {
    auto g = make("rigselAni_down");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, "rigselAni_down");
    std::vector<std::string> list = g->animationList;
    // Sorted on a copy, so the test does not depend on the order in which the animations were
    // read.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{"animation", "hop", "idle"}));
    EXPECT_EQ(g->numChildren(), 5u);
    EXPECT_EQ(g->x, 0);
    EXPECT_EQ(arrowY(*g), -65);  // the arrow bone's setup place
    for (const auto& c : g->children()) EXPECT_FALSE(static_cast<engine::Image&>(*c).missing) << c->name;
}

TEST_F(Wrapper, PlaysFromItsFirstFrameQueuesAndLoops) {
    auto g = make("rigselAni_down");
    app->advance(500);  // made long before it plays: no time is owed
    g->play("hop", false, true);
    // The last argument asks for queueing: "animation" waits for hop to end instead of replacing
    // it.
    g->play("animation", true, true);
    auto e = g->entry();
    app->frame();
    EXPECT_EQ(e->state->current(0)->animation->name, "hop");
    EXPECT_NEAR(e->state->current(0)->time, engine::Runtime::kFrameMs / 1000, 1e-6);
    app->advance(500);
    EXPECT_EQ(e->state->current(0)->animation->name, "animation");
    // Looping: a whole run later the arrow is where it was.
    const float y = arrowY(*g);
    app->advance(1200);
    EXPECT_NEAR(arrowY(*g), y, 0.01);
    EXPECT_EQ(e->state->current(0)->animation->name, "animation");
}

TEST_F(Wrapper, SetSpeedChangesThePaceWithoutAJump) {
    auto g = make("rigselAni_down");
    g->play("animation", true, true);
    app->advance(200);
    auto e = g->entry();
    const double t0 = e->state->current(0)->time;
    const float y0 = arrowY(*g);
    g->setSpeed(2000);
    app->frame();
    const double t1 = e->state->current(0)->time;
    // The speed is the number of milliseconds that one animation second takes, so 2000 halves the
    // pace. Rescaling the time already played would instead throw the animation back from about
    // 0.2 s to 0.1 s.
    EXPECT_NEAR(t1 - t0, engine::Runtime::kFrameMs / 2000, 1e-6);
    EXPECT_LT(std::fabs(arrowY(*g) - y0), 1.0f);  // one half-speed frame of a 70 px sweep
    app->advance(1000);
    EXPECT_NEAR(e->state->current(0)->time - t1, 0.5, 1e-6);
}

TEST_F(Wrapper, PlayWithoutQueueSnapsToTheSetupPoseFirst) {
    auto g = make("rigselAni_down");
    g->play("animation", true, true);
    app->advance(300);
    ASSERT_NE(arrowY(*g), -65);
    rig.playAnim("rigselAni_down", "idle", true, false);
    // No frame has run since the call, so the snap to the setup pose happens inside playAnim
    // itself.
    EXPECT_EQ(arrowY(*g), -65);
    EXPECT_EQ(g->entry()->state->current(0)->animation->name, "idle");
}

TEST_F(Wrapper, RemoveStopsTheSkeletonKeepsItsEntryAndLeavesItsGroupFrozen) {
    auto g = make("rigselAni_down");
    g->play("animation", true, true);
    app->advance(300);
    // A weak pointer, so that the test itself does not keep the entry alive.
    std::weak_ptr<fablorin::myRigsel::Entry> entry = g->entry();
    const std::size_t timers = app->timers().liveCount();
    engine::LogCapture log;
    g->remove();
    EXPECT_TRUE(log.contains("V:remove is activated"));
    EXPECT_FALSE(entry.expired());
    EXPECT_EQ(rig.find("rigselAni_down"), entry.lock());
    EXPECT_EQ(rig.size(), 1u);
    EXPECT_EQ(rig.running(), 0u);
    EXPECT_EQ(app->timers().liveCount(), timers - 1);
    const float y = arrowY(*g);
    app->advance(300);
    EXPECT_EQ(arrowY(*g), y);
    EXPECT_EQ(g->parent(), &app->stage());
    g->play("animation", true, false);  // harmless once removed
    const float posed = arrowY(*g);
    g->remove();
    app->advance(300);
    EXPECT_EQ(arrowY(*g), posed);
    // A skeleton of the same name replaces the kept entry.
    auto again = make("rigselAni_down");
    // The entry goes although g is still held here, so the old group does not own it.
    EXPECT_TRUE(entry.expired());
    EXPECT_EQ(rig.size(), 1u);
    EXPECT_EQ(rig.running(), 1u);
}

TEST_F(Wrapper, ASecondSkeletonUnderANameStopsAndFreesTheFirst) {
    auto first = make("spinner");
    first->play("animation", true, true);
    std::weak_ptr<fablorin::myRigsel::Entry> firstEntry = first->entry();
    const std::size_t timers = app->timers().liveCount();
    auto second = make("spinner");
    second->play("animation", true, true);
    EXPECT_TRUE(firstEntry.expired());
    EXPECT_EQ(rig.size(), 1u);
    // The count is unchanged because the first skeleton's timer went as the second one's came.
    EXPECT_EQ(app->timers().liveCount(), timers);
    const float y = arrowY(*first);
    app->advance(300);
    EXPECT_EQ(arrowY(*first), y);
    EXPECT_NE(arrowY(*second), -65);
}

TEST_F(Wrapper, LeavingTheDisplayStopsTheUpdates) {
    auto g = make("rigselAni_down");
    g->play("animation", true, true);
    app->advance(100);
    const std::size_t timers = app->timers().liveCount();
    g->removeSelf();  // as its scene's view goes
    // The timer count is read after a frame has passed since the group left the stage.
    app->frame();
    EXPECT_EQ(app->timers().liveCount(), timers - 1);
    make("other");  // the next skeleton frees the stopped one
    // The new skeleton has another name, yet the size stays 1: the stopped entry is dropped
    // whatever it was called.
    EXPECT_EQ(rig.size(), 1u);
}

TEST_F(Wrapper, MissingDescriptionOrImagesPrintALine) {
    engine::LogCapture log;
    EXPECT_FALSE(rig.getRigsel("ghost", "rigsel/nothing_here"));
    EXPECT_TRUE(log.contains("cannot load skeleton ghost"));

    // Declared before the app that reads from it, so the folder outlives that app.
    testsupport::TempDir res;
    testsupport::writeFile(res.file("bare_skeleton.json"),
                           R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachment": "gone", "width": 30, "height": 40}]})");
    HeadlessApp other(res.path());
    fablorin::Hub otherHub(*other);
    // The prefix "bare_" leads to the file bare_skeleton.json written above.
    auto g = fablorin::myRigsel::rigsel(otherHub).getRigsel("bare", "bare_");
    ASSERT_TRUE(g);
    auto& img = static_cast<engine::Image&>(*g->child(0));
    EXPECT_TRUE(img.missing);  // a transparent stand-in of the slot's size
    EXPECT_EQ(img.width, 30);
}

}  // namespace
