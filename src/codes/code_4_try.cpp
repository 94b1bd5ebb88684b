/*
 * Builds a prototype page on which four frames carry passages that can be laid out again in
 * another size or language, and opened on a board with a translation panel. The script makes a
 * fresh page state and its layers, registers the clean-up, then hands the skeleton three steps:
 * page frame, page text and the prototype itself. The prototype step fills the state behind
 * TD::state(hub), which the test buttons and the clean-up read later. Controls keep their action
 * on the node and share one tap listener.
 */
#include "codes/code_4_try.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "codes/pageSkeleton.h"
#include "config.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textDevider.h"
#include "platform/JsonParse.h"
#include "platform/Log.h"

namespace fablorin::codes {
namespace {

// The layout must supply frame_1 to frame_4; if one is missing, the whole prototype is left out.
constexpr int kFrames = 4;
constexpr int kTextGroups = 50, kTextGroupsPlaced = 40;
constexpr int kMinSize = 23, kMaxSize = 30;
// textBox must stay last, because init puts the text groups into the last of the layer lists.
const std::vector<std::string> kLayers = {"emitter", "items", "pageCurl", "ui", "textBox"};

void say(const std::string& message) { engine::logLine("code_4_try", message); }

// The passages of every language from the resources; none when the file is unreadable.
std::map<std::string, std::vector<std::string>> passages(Hub& hub) {
    std::map<std::string, std::vector<std::string>> out;
    auto text = hub.rt.files().read(kTryPassages, engine::Folder::Resource);
    if (!text) {
        say(std::string(kTryPassages) + ": " + text.error());
        return out;
    }
    const auto doc = engine::parseJson(text.value());
    // Catches both broken JSON and valid JSON of another kind, such as a list; the fallback text
    // serves when no reason is given.
    if (!doc.value.is_object()) {
        say(std::string(kTryPassages) + ": " + (doc.reason.empty() ? "not a JSON object" : doc.reason));
        return out;
    }
    for (const auto& [lan, list] : doc.value.items()) {
        std::vector<std::string> texts;
        // A value that is not a list starts as false and cannot turn true again. One item that is
        // not text drops its whole language, while the other languages are still read.
        bool good = list.is_array();
        for (const auto& t : list) good = good && t.is_string();
        if (!good) {
            say(std::string(kTryPassages) + ": " + lan + " is not a list of texts");
            continue;
        }
        for (const auto& t : list) texts.push_back(t.get<std::string>());
        out[lan] = std::move(texts);
    }
    return out;
}

// Acts on the release of a tap through the shared tap listener.
void onTap(Hub& hub, engine::Node& node, std::function<void(const engine::TouchEvent&)> act) {
    // The node holds one action, so a second onTap on the same node would replace it and add
    // another listener.
    node.ensureExt<TapHooks>().touch_act = [act = std::move(act)](engine::Node&, const engine::TouchEvent& e) { act(e); };
    node.addTouchListener([&hub](const engine::TouchEvent& e) { return CF::aniTouch_base(hub, e); });
}

void link(engine::Node& node, const engine::NodePtr& frame) { node.ensureExt<TD::FrameLink>().frame = frame; }

// The area is not drawn but still takes touches, so it can lie over a visible panel.
std::shared_ptr<engine::Rect> textArea(engine::Group& group, float x, float y, float w, float h, const char* name) {
    auto area = engine::newRect(&group, x, y, w, h);
    area->name = name;
    area->isVisible = false;
    area->isHitTestable = true;
    return area;
}

std::shared_ptr<engine::Rect> panel(engine::Group& group, float y, float w, float h, const char* name) {
    auto p = engine::newRoundedRect(&group, config::screenW / 2, y, w, h, 23);
    p->name = name;
    p->setFillColor(0, 0, 0, 0.9f);
    p->stroke = engine::Fill::solid({1, 1, 1, 0.7f});
    p->strokeWidth = 3;
    return p;
}

// What the frames need of the board: the group that is shown or hidden, and the two invisible text
// areas, not the drawn panels.
struct Board {
    std::shared_ptr<engine::Group> group;
    engine::NodePtr board, translate;
};

// The hidden board group: cover, board panel and text area, close button, translation panel and text area.
Board makeBoard(Hub& hub, engine::Group& textBox) {
    const float W = config::screenW, H = config::screenH;
    Board b;
    b.group = engine::newGroup(&textBox);
    b.group->name = "boardGroup";
    b.group->isVisible = false;

    // Inserted first, so the cover lies beneath the panels and the close button.
    auto cover = engine::newRect(b.group.get(), W / 2, H / 2, W, H);
    cover->name = "board_cover";
    cover->setFillColor(0.7f, 0.7f, 0.7f, 0.7f);
    onTap(hub, *cover, [](const engine::TouchEvent&) { engine::logLine("", "blankFunc is activated"); });

    const float pw = W * 0.7f, ph = H * 0.7f, py = H / 2 - 90;
    panel(*b.group, py, pw, ph, "board_panel");
    b.board = textArea(*b.group, W / 2, py, pw * 0.97f, ph * 0.95f, "board_text");

    // The centre is 60 px right of the panel and the button is 100 wide, which leaves a 10 px gap.
    // Its centre is 25 below the panel's top and it is 50 high, so the top edges are level.
    const float cx = W / 2 + pw / 2 + 60, cy = py - ph / 2 + 25;
    auto close = engine::newRect(b.group.get(), cx, cy, 100, 50);
    close->name = "board_close";
    // The close handler gets only the hub and the event, so the tapped node carries the link to
    // the board's text area.
    link(*close, b.board);
    onTap(hub, *close, [&hub](const engine::TouchEvent& e) { TD::close_board(hub, e); });

    const float th = H * 0.2f, ty = py + ph / 2 + 100;
    panel(*b.group, ty, pw, th, "translate_panel");
    b.translate = textArea(*b.group, W / 2, ty, pw * 0.97f, th * 0.83f, "translate_text");
    return b;
}

// The test buttons' state, afresh on every visit.
struct Tests {
    // The size and language buttons share one such object through their captured pointers, so it
    // lives as long as their actions do.
    int size = kMinSize, step = 1;
    bool korean = false;
};

void layOutAgain(Hub& hub, const StyleRecord& style) {
    for (const auto& frame : TD::state(hub).frames) {
        if (!frame) continue;
        // The old texts go before new ones are made, so that a frame does not carry two sets.
        TD::removeBoard(hub, *frame);
        TD::newTexts(hub, style, *frame);
    }
}

void makeTestButtons(Hub& hub, engine::Group& sceneGroup, const engine::NodePtr& frame1) {
    auto group = engine::newGroup(&sceneGroup);
    group->name = "testButtons";
    auto tests = std::make_shared<Tests>();
    struct Spec {
        const char* label;
        StyleRecord::Rgb color;
        float above;  // px above the bottom edge
        std::function<void(const engine::TouchEvent&)> act;
    };
    const std::array<Spec, 3> specs{{
        {"size", {1, 0, 0}, 100,
         [&hub, tests](const engine::TouchEvent&) {
             // Ends the clip of a tapped sentence before the texts are replaced.
             TD::sayHold(hub);
             // From 23, seven taps reach 30. The eighth gives 31, which only logs and turns the
             // step round, and the ninth lays out at 30 again. At the lower end 22 does the same,
             // and the next tap gives 23.
             tests->size += tests->step;
             if (tests->size > kMaxSize) {
                 tests->step = -1;
                 engine::logLine("", "textSizeUp has reached limit of maxmum");
                 return;
             }
             if (tests->size < kMinSize) {
                 tests->step = 1;
                 engine::logLine("", "textSizeUp has reached limit of minimum");
                 return;
             }
             // A copy, so the size change does not reach the hub's normal style, which other texts
             // use.
             StyleRecord style = hub.texts.SS.style_normal;
             style.fontSize = static_cast<float>(tests->size);
             style.specificData = {};
             layOutAgain(hub, style);
         }},
        {"board", {0, 1, 0}, 200, [&hub](const engine::TouchEvent& e) { TD::call_board(hub, e); }},
        {"lan", {0, 0, 1}, 300,
         [&hub, tests](const engine::TouchEvent&) {
             TD::sayHold(hub);
             tests->korean = !tests->korean;
             TD::State& s = TD::state(hub);
             // Text and voice change language together, so a tapped sentence is spoken as it is
             // written.
             s.textLan = s.voiceLan = tests->korean ? "ko" : "en";
             // Uses the normal style, so a size chosen before is not kept here; the next size tap
             // goes on from the stored size.
             layOutAgain(hub, hub.texts.SS.style_normal);
         }},
    }};
    const float x = config::screenW - 70;
    for (const Spec& spec : specs) {
        const float y = config::screenH - spec.above;
        auto button = engine::newRect(group.get(), x, y, 100, 50);
        button->name = spec.label;
        button->setFillColor(spec.color[0], spec.color[1], spec.color[2], 1);
        auto label = engine::newText(group.get(), spec.label, x, y, 0, hub.texts.SS.style_normal.font, 23,
                                     engine::Text::Align::Center);
        label->name = std::string(spec.label) + "_label";
        label->setFillColor(1, 1, 1, 1);
        onTap(hub, *button, spec.act);
    }
    // The labels end in "_label", so this name finds the button and not its text. The link gives
    // call_board a frame to start from, here the first.
    if (auto board = group->findByName("board")) link(*board, frame1);
}

// The prototype: the frames with their passages, the board and the test buttons.
void prepareSpecial(Hub& hub, PageState& state, PageObjects& pageObjects, engine::Group& sceneGroup) {
    // The frames are gathered and the layers checked before anything is changed, so giving up
    // early leaves the page as it was.
    std::vector<engine::NodePtr> frames;
    for (int i = 1; i <= kFrames; ++i) {
        auto it = pageObjects.find("frame_" + std::to_string(i));
        if (it == pageObjects.end() || !it->second) {
            say("the layout has no frame_" + std::to_string(i) + ": no prototype");
            return;
        }
        frames.push_back(it->second);
    }
    if (!state.vars.g_items || !state.vars.g_textBox) {
        say("no layer groups: no prototype");
        return;
    }
    // Moves the frames from where the layout put them into the items layer.
    for (const auto& frame : frames) state.vars.g_items->insert(frame);

    TD::State& s = TD::state(hub);
    s.textLan = s.voiceLan = "en";
    // Kept in the shared state because the size and language buttons and the clean-up go through
    // this list.
    s.frames = frames;
    const Board board = makeBoard(hub, *state.vars.g_textBox);
    // The passages and languages must be in the shared state before the loop below makes texts,
    // since newTexts is handed only the hub, a style and the frame.
    s.textAll = passages(hub);

    for (int i = 1; i <= kFrames; ++i) {
        engine::Node& frame = *frames[static_cast<std::size_t>(i - 1)];
        frame.isVisible = false;
        frame.isHitTestable = true;
        TD::Frame& f = frame.ensureExt<TD::Frame>();
        f.name = kTryClips;
        f.thisGroup = state.vars.g_items;
        f.thisBoardGroup = board.group;
        f.thisBoard = board.board;
        f.thisTranslate = board.translate;
        // Parts count from 1 and the vector from 0: frame_1 is frames[0] and takes part 1.
        f.textPart = i;
        link(*board.board, frames[static_cast<std::size_t>(i - 1)]);
        // Comes last, once the frame's fields are filled.
        TD::newTexts(hub, hub.texts.SS.style_normal, frame);
    }
    makeTestButtons(hub, sceneGroup, frames.front());
}

class TryPageScript final : public PageScript {
public:
    void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) override {
        PageState& state = pageSkeleton::freshState(hub, N);
        pageSkeleton::readSettings(hub);

        // These groups start empty and must be in pageObjects before textGroups looks there. Names
        // run from ani_1G to ani_50G, though only 40 are asked for below.
        for (int i = 1; i <= kTextGroups; ++i) {
            auto group = engine::newGroup();
            group->name = "ani_" + std::to_string(i) + "G";
            pageObjects[group->name] = group;
        }
        std::vector<std::vector<engine::NodePtr>> lists(kLayers.size());
        lists.back() = pageSkeleton::textGroups(pageObjects, kTextGroupsPlaced);
        pageSkeleton::makeLayers(state.vars, pageObjects, sceneGroup, kLayers, std::move(lists));

        pageSkeleton::registerClean(hub, N, [&hub, N] {
            // The frames are read when the clean-up runs, not when it is registered, because the
            // prototype step stores them later.
            for (const auto& frame : TD::state(hub).frames)
                if (frame) TD::removeBoard(hub, *frame);
            // The clip of a tapped sentence ends with the page.
            TD::sayHold(hub);
            hub.ops.comeAlongAct = nullptr;
            hub.reading.whereFrom = N;
        });
        sceneGroup.name = "sceneGroup_" + std::to_string(N);
        state.vars.emitters.clear();
        state.vars.textBoxs.clear();

        PageState* st = &state;
        // Needs a scene group already owned by a shared pointer, otherwise shared_from_this
        // throws. The steps hold it weakly: they do not keep the view alive, and do nothing once
        // it is gone.
        std::weak_ptr<engine::Group> view = std::static_pointer_cast<engine::Group>(sceneGroup.shared_from_this());
        state.funcs.prepare_common = [&hub, &pageObjects, st, N, view] {
            if (auto group = view.lock()) pageSkeleton::runFrame(hub, *st, N, *group, pageObjects);
        };
        state.funcs.prepare_private = [&hub, &pageObjects, st, N, view] {
            if (auto group = view.lock()) pageSkeleton::runPageText(hub, *st, N, *group, pageObjects);
        };
        state.funcs.prepare_special = [&hub, &pageObjects, st, view] {
            if (auto group = view.lock()) prepareSpecial(hub, *st, pageObjects, *group);
        };
        // Must follow the three assignments above, since it runs the steps stored in funcs.
        pageSkeleton::runSteps(state.funcs, true, true);
    }
};

}  // namespace

std::unique_ptr<PageScript> code_4_try() { return std::make_unique<TryPageScript>(); }

}  // namespace fablorin::codes
