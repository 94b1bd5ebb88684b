/*
 * Builds a book page on entry and runs its steps. BookPageScript::init drives the helpers: it
 * resets the page's record, builds the text, gathers the text groups into layers, registers the
 * cleanup for leaving, then stores the steps in the record and runs them. Text must come before
 * layers, because the layers pick their groups out of pageObjects. The cleanup and the steps share
 * a raw pointer to the record in hub.handOver, so that record has to outlive them; the steps hold
 * the scene group weakly and do nothing once it is gone.
 */
#include "codes/pageSkeleton.h"

#include <algorithm>
#include <map>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/covers/coverText.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "kelpmorBase/page/pageHooks.h"
#include "kelpmorBase/text/insertText.h"
#include "platform/Log.h"

namespace fablorin {
namespace pageSkeleton {
namespace {

// Turns a layer name into the PageVars field that should hold it. For an unknown name it gives
// null, and makeLayers then makes the layer without storing it in the record.
std::shared_ptr<engine::Group> PageVars::*layerField(const std::string& name) {
    static const std::map<std::string, std::shared_ptr<engine::Group> PageVars::*> fields = {
        {"emitter", &PageVars::g_emitter}, {"items", &PageVars::g_items},     {"pageCurl", &PageVars::g_pageCurl},
        {"ui", &PageVars::g_ui},           {"textBox", &PageVars::g_textBox}, {"box_light", &PageVars::g_box_light}};
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : it->second;
}

}  // namespace

// Missing numbers are skipped, so the result can be shorter than count. On a page that makes 50
// groups and places 40, "ani_41G" to "ani_50G" are left out.
std::vector<engine::NodePtr> textGroups(const PageObjects& pageObjects, int count) {
    std::vector<engine::NodePtr> out;
    for (int i = 1; i <= count; ++i) {
        auto it = pageObjects.find("ani_" + std::to_string(i) + "G");
        if (it != pageObjects.end() && it->second) out.push_back(it->second);
    }
    return out;
}

PageState& freshState(Hub& hub, int N) {
    PageState& state = hub.handOver[N];
    // The record is reset in place, which drops the earlier visit's activity, layers and step
    // functions before anything new is stored.
    state.vars = PageVars{};
    state.funcs = PageFuncs{};
    return state;
}

useJson::Json readSettings(Hub& hub) { return useJson::readAfter(hub, "project", hub.content.projectName); }

void makeLayers(PageVars& vars, PageObjects& pageObjects, engine::Group& sceneGroup,
                const std::vector<std::string>& names, std::vector<std::vector<engine::NodePtr>> lists,
                const std::vector<std::string>& insertOrder) {
    auto center = engine::newRect(nullptr, 640, 400, 1, 1);
    center->name = "groupCenter";
    pageObjects["groupCenter"] = center;
    // Names without a list get an empty one, and lists beyond the names are dropped.
    lists.resize(names.size());
    if (!lists.empty()) lists.front().insert(lists.front().begin(), center);

    groupSpec spec;
    spec.name = names;
    spec.center.assign(names.size(), center);
    spec.lists = std::move(lists);
    // Fills spec.groups, which the loop below reads and dereferences for each name without a null
    // test.
    CF::groupsMake(spec);

    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& group = spec.groups[names[i]];
        // The number follows the position in names, not insertOrder: with kLayers, "emitter"
        // becomes "g_1" and "textBox" "g_5".
        group->name = "g_" + std::to_string(i + 1);
        if (auto field = layerField(names[i])) vars.*field = group;
    }
    // Insertion order sets the stacking, bottom to top. A non-empty insertOrder must name each
    // layer that should show, since a group left out of it is not put into the scene.
    for (const auto& name : insertOrder.empty() ? names : insertOrder)
        if (auto it = spec.groups.find(name); it != spec.groups.end()) sceneGroup.insert(it->second);
}

// There is one cleanup per page number; registering again replaces the earlier one.
void registerClean(Hub& hub, int N, std::function<void()> clean) { hub.removeBox[N]["clean"] = std::move(clean); }

void runFrame(Hub& hub, PageState& state, int N, engine::Group& sceneGroup, PageObjects& pageObjects) {
    if (hub.ops.prepare_common_2) hub.ops.prepare_common_2(hub, state.vars, state.funcs, N, sceneGroup, pageObjects);
    else engine::logLine("prepare_common", "no page frame installed (a wiring error) on page " + std::to_string(N));
}

void runPageText(Hub& hub, PageState& state, int N, engine::Group& sceneGroup, PageObjects& pageObjects) {
    if (hub.ops.pageCont) hub.ops.pageCont(hub, state.vars, state.funcs, pageObjects, N, sceneGroup);
    else engine::logLine("prepare_private", "no page text installed (a wiring error) on page " + std::to_string(N));
}

void runSteps(const PageFuncs& funcs, bool withPrivate, bool withSpecial) {
    auto run = [](const std::function<void()>& step) {
        // Runs a copy because a step may cause its own slot in funcs to be reset or replaced,
        // which would destroy the function while it is still running.
        auto copy = step;
        if (copy) copy();
    };
    run(funcs.prepare_common);
    if (withPrivate) run(funcs.prepare_private);
    if (withSpecial) run(funcs.prepare_special);
}

}  // namespace pageSkeleton

namespace {
const std::vector<std::string> kLayers = {"emitter", "items", "pageCurl", "ui", "textBox"};

bool levelOneBook(int book) { return book >= 37 && book <= 40; }

// The soak test pages: each enters the other after its time, while hub.reading.autoCheck is on.
struct Soak {
    int page, other;
    double ms;
};
// Page 794 moves on to 795 after 5 seconds, and 795 goes back to 794 after two minutes.
constexpr Soak kSoak[] = {{794, 795, 5000}, {795, 794, 120000}};

const Soak* soakOf(int N) {
    for (const auto& s : kSoak)
        if (s.page == N) return &s;
    return nullptr;
}

void soakTest(Hub& hub, const Soak& soak) {
    const int other = soak.other;
    // Playback, recording and retelling are stopped before cleanGo leaves the page, so none of
    // them carries on into the next one.
    hub.timerStash.put("repeat_test", hub.rt.timers().after(soak.ms, [&hub, other] {
        if (hub.ops.autoPlay_reset_timer) hub.ops.autoPlay_reset_timer();
        if (hub.ops.rec_play_reset) hub.ops.rec_play_reset();
        hub.narration.autoPlayBox_order = 1;
        engine::logLine("bookCover_rubIn_cont", "playBox is stopped");
        if (hub.reading.retellTheStory > 0 && hub.ops.retellTheStory_reset) hub.ops.retellTheStory_reset();
        cleanGo(hub, other, other);
    }));
}

}  // namespace

void BookPageScript::buildText(Hub& hub, PageState& state, PageObjects& pageObjects, int N,
                               engine::Group& sceneGroup) {
    if (levelOneBook(config_.book) && config_.role == PageRole::Story) {
        auto holder = engine::newRect(&sceneGroup, 5, 5, 5, 5);
        holder->name = "frame_1";
        holder->isVisible = false;
        pageObjects["frame_1"] = holder;
    }
    // The groups must exist before insertText::build is given pageObjects. They have no parent
    // yet; init later gathers those up to textGroupsPlaced into the text layer.
    for (int i = 1; i <= config_.textGroupsMade; ++i) {
        auto group = engine::newGroup();
        group->name = "ani_" + std::to_string(i) + "G";
        pageObjects[group->name] = group;
    }
    insertText::build(hub, state, pageObjects, N, hub.reading.getNowPath, hub.reading.getNowPage, state.vars.textLanguage);
}

void BookPageScript::init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) {
    PageState& state = pageSkeleton::freshState(hub, N);
    // The steps keep only what they read of the settings (the page's record outlives the visit).
    {
        // A "text" setting that is missing or not a string falls back to the device language.
        const useJson::Json settings = pageSkeleton::readSettings(hub);
        state.vars.textLanguage = settings.contains("text") && settings["text"].is_string()
                                      ? settings["text"].get<std::string>()
                                      : hub.texts.deviceLan;
    }

    if (config_.hasSentences()) {
        state.vars.hasSentences = true;
        buildText(hub, state, pageObjects, N, sceneGroup);
    }

    std::vector<std::vector<engine::NodePtr>> lists(kLayers.size());
    // The last list belongs to "textBox" only because that name is last in kLayers; reordering
    // kLayers would send the text groups to another layer.
    lists.back() = pageSkeleton::textGroups(pageObjects, config_.textGroupsPlaced);
    pageSkeleton::makeLayers(state.vars, pageObjects, sceneGroup, kLayers, std::move(lists));

    PageState* st = &state;
    pageSkeleton::registerClean(hub, N, [&hub, &pageObjects, st, N] {
        if (st->vars.hasSentences) {
            // Removes each line built for the visit's language, "text_1_" plus the language
            // onwards, from both the display and pageObjects. The count comes from all_texts, and
            // a name not found is passed over.
            const std::size_t count = st->vars.all_texts.size();
            for (std::size_t n = 1; n <= count; ++n) {
                const std::string name = "text_" + std::to_string(n) + "_" + st->vars.textLanguage;
                auto it = pageObjects.find(name);
                if (it == pageObjects.end()) continue;
                if (it->second) it->second->removeSelf();
                pageObjects.erase(it);
            }
            hub.ops.comeAlongAct = nullptr;
        }
        // The next page can tell its direction from this: coverMoves on page 798 shows the
        // close-up after 797, but the whole cover after 799.
        hub.reading.whereFrom = N;
    });

    sceneGroup.name = "sceneGroup_" + std::to_string(N);
    state.vars.emitters.clear();
    state.vars.textBoxs.clear();
    // Comes after the layers exist and before the steps run, since hosts that find no animator
    // give up.
    if (config_.hookBlock) pageHooks::make(hub, state, sceneGroup);

    // The steps stay in the record after the visit, so a strong reference here would keep the old
    // scene group alive.
    std::weak_ptr<engine::Group> view = std::static_pointer_cast<engine::Group>(sceneGroup.shared_from_this());
    state.funcs.prepare_common = [this, &hub, &pageObjects, st, N, view] {
        auto group = view.lock();
        if (!group) return;
        pageSkeleton::runFrame(hub, *st, N, *group, pageObjects);
        afterFrame(hub, *st, pageObjects, N, *group);
        // A level-1 book's third page reads its first sentence, whatever the mode.
        if (levelOneBook(config_.book) && config_.role == PageRole::Story && hub.reading.getNowPage == 3) {
            // The narration service is looked up when the timer fires, not when it is set, so its
            // absence at that moment is handled.
            hub.timerStash.put("readAnyWayID", hub.rt.timers().after(100, [&hub, st] {
                if (hub.services.narration) hub.services.narration->autoPlay_part_anotherSound_play(st->funcs, st->vars, {1, 1, ""}, 3);
            }));
        }
    };
    state.funcs.prepare_private = [&hub, &pageObjects, st, N, view] {
        if (auto group = view.lock()) pageSkeleton::runPageText(hub, *st, N, *group, pageObjects);
    };
    // This step and prepare_common capture this, so the script object must live as long as the
    // stored steps can be called.
    state.funcs.prepare_special = [this, &hub, &pageObjects, st, N, view] {
        if (auto group = view.lock()) special(hub, *st, pageObjects, N, *group);
    };

    // The panel step runs only on a cover that takes cover text and has a cover language set; in
    // that case no soak test starts either.
    const bool coverText = config_.coverText && !coverText::coverState(hub).cover_lan.empty();
    pageSkeleton::runSteps(state.funcs, true, coverText);
    if (!coverText)
        if (const Soak* soak = soakOf(N); soak && hub.reading.autoCheck) soakTest(hub, *soak);
}

}  // namespace fablorin
