// The skeleton description reader; a description it takes is then posed and
// played for a few frames of every animation.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/JsonParse.h"
#include "platform/Skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = engine::parseJson(fuzzsupport::text(data, size));
    if (read.value.is_discarded()) return 0;
    const nlohmann::json& description = read.value;
    auto parsed = engine::parseSkeletonData(description);
    if (!parsed) return 0;
    // One read-only description is shared by the skeleton and the animation state, so both work
    // from the same animations.
    auto skeletonData = std::make_shared<const engine::SkeletonData>(std::move(parsed.value()));
    engine::Skeleton skeleton(skeletonData, std::make_shared<engine::Group>(),
                              [](const engine::SlotData&) { return std::make_shared<engine::Image>(); });
    skeleton.setToSetupPose();
    auto mixes = std::make_shared<engine::AnimationStateData>();
    mixes->defaultMix = 0.1;
    engine::AnimationState state(skeletonData, mixes);
    // Names go round tracks 0, 1 and 2: a fourth animation lands on track 0 again, where the first
    // is already set and queued.
    int track = 0;
    for (const auto& name : skeletonData->animationNames()) {
        state.setAnimation(track, name, true);
        state.addAnimation(track, name, false, 0.05);
        track = (track + 1) % 3;
    }
    for (int frame = 0; frame < 20; ++frame) {
        // Steps run from 1/60 to 5/60 of a second; 20 frames make four such rounds of 15/60, one
        // second in all.
        state.update(1.0 / 60 * (frame % 5 + 1));
        state.apply(skeleton);
        // World transforms come last, since they follow from the pose that apply has just written.
        skeleton.updateWorldTransform();
    }
    return 0;
}
