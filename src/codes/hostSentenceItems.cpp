// The drag-and-say page: one drag item (a box carried by its cover onto its
// target, reading sentence 1 there) and one speech item (a picture whose touch
// area pops it up and reads the page's first sentence line a second later).
#include <array>
#include <string>

#include "codes/hostPages.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/dragHelpers.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/sentenceItems.h"
#include "platform/Log.h"

namespace fablorin::hostPages {
namespace {

void say(const std::string& message) { engine::logLine("dragAndSay", message); }

std::shared_ptr<engine::Rect> box(engine::Group* group, float x, float y, float size, const char* name,
                                  std::array<float, 3> rgb) {
    auto r = engine::newRect(group, x, y, size, size);
    r->name = name;
    r->setFillColor(rgb[0], rgb[1], rgb[2], 1);
    return r;
}

// The next free text group number: the page's own groups are 1 to the returned number.
int textGroupsOf(const PageObjects& pageObjects) {
    int n = 0;
    while (pageObjects.count("ani_" + std::to_string(n + 1) + "G")) ++n;
    return n;
}

void speechItem(Hub& hub, PageState& state, PageObjects& pageObjects, const std::shared_ptr<flashAniAutoTarget>& animator) {
    sayItems items;
    if (state.vars.all_texts.empty()) {
        say("the page has no sentence lines: no speech item");
    } else {
        auto picture = box(state.vars.g_items.get(), 320, 480, 160, kSayPicture, {0.95f, 0.6f, 0.2f});
        auto marker = box(state.vars.g_items.get(), 320, 560, 4, (std::string(kSayPicture) + "c").c_str(), {0, 0, 0});
        pageObjects[picture->name] = picture;
        pageObjects[marker->name] = marker;
        // Above the frame's swipe catcher, like the page's other touch items.
        auto area = box(state.vars.g_items.get(), 320, 480, 200, kSayArea, {1, 1, 1});
        area->addTouchListener([&funcs = state.funcs](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchEvent::Phase::Began && funcs.call_text) funcs.call_text(e);
            return true;
        });
        items.moveItems = {picture};
        items.touchItems = {area};
        items.textItems = {state.vars.all_texts.front()};
        items.nums = {1};
    }
    // With no item it still adds call_ment, through which the drag item reads.
    commonFuncs::sayThis(hub, state.vars, state.funcs, pageObjects, animator, items);
}

void dragItem(Hub& hub, PageState& state, PageObjects& pageObjects, const std::shared_ptr<flashAniAutoTarget>& animator) {
    auto data = std::make_shared<dragData>();
    engine::Group* layer = state.vars.g_textBox.get();
    data->hitTest_box = {box(layer, 760, 480, 140, kDragBox, {0.3f, 0.6f, 0.95f})};
    data->hitTest_targets = {box(layer, 1060, 480, 120, kDragTarget, {0.3f, 0.9f, 0.4f})};
    data->hitTest_text = {1};
    // The item carries a text group of its own, after the page's.
    data->before_group_howMany = textGroupsOf(pageObjects);
    auto follow = engine::newGroup(layer);
    follow->name = "ani_" + std::to_string(data->before_group_howMany + 1) + "G";
    engine::newCircle(follow.get(), 760, 400, 14)->setFillColor(1, 1, 1, 1);
    pageObjects[follow->name] = follow;
    commonFuncs::dragItems(hub, state.vars, state.funcs, pageObjects, animator, data);
}

}  // namespace

void dragAndSay(Hub& hub, PageState& state, PageObjects& pageObjects, int) {
    auto animator = animatorOf(state);
    if (!animator || !state.vars.g_items || !state.vars.g_textBox) {
        say("no page animator or layer groups: nothing hosted");
        return;
    }
    speechItem(hub, state, pageObjects, animator);
    dragItem(hub, state, pageObjects, animator);
}

}  // namespace fablorin::hostPages
