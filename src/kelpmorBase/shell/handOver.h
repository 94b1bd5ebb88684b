// A page's state record: `vars` (its groups, objects and data) and `funcs`
// (its operations). Made anew on every visit by the page's script; the page
// frame and the shared modules add their own fields in their sections.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Display.h"

namespace fablorin {

class StepAnimator;
struct AniData;
namespace cards {
struct CardGame;
}

// A page's sprite-set list: how many sets makeSet has built, the set names
// in build order, and each set's sprites once a user puts a list there.
struct SpriteAll {
    int thisSpriteCount = 0;
    std::vector<std::string> names{"numbers"};
    std::map<std::string, std::vector<std::shared_ptr<engine::Sprite>>> sets;
};


// Per page, the display objects by name: the layout's objects and what the
// hooks add; plus the page's sprite-set list, which the before hook sets.
struct PageObjects : std::map<std::string, engine::NodePtr> {
    using std::map<std::string, engine::NodePtr>::map;
    SpriteAll spriteAll;
};

struct PageVars {
    // ---- page-script skeleton ----
    std::shared_ptr<engine::Group> g_emitter, g_items, g_pageCurl, g_ui, g_textBox;
    std::vector<engine::NodePtr> emitters;
    std::vector<engine::NodePtr> textBoxs;
    // The page's sentence objects in sentence order (pages with sentences).
    std::vector<std::shared_ptr<engine::Text>> all_texts;
    bool hasSentences = false;
    std::string textLanguage;  // the settings' "text" read at this visit
    std::shared_ptr<engine::Group> g_box_light;  // the home page's sixth layer group
    std::shared_ptr<engine::Image> reLoadPage_back;  // the reload page: the picture of the page being rebuilt

    // ---- page frame ----
    // Page-turn layers, bottom to top in the scene group: the swipe catcher,
    // the page just left (backward turn), the page's layer groups, the page
    // just left (forward turn), the curl shadow.
    std::shared_ptr<engine::Group> bookCover_rub, bookCover_bottom, bookCover_middle, bookCover_top, bookCover_curl;
    std::shared_ptr<engine::Rect> bookCover_rubIn;
    std::shared_ptr<engine::Image> bookCover_bottomIn, bookCover_topIn, bookCover_curlIn;
    // Retell page: the tap action of its pictures and one automatic step.
    std::function<void(const engine::TouchEvent&)> explain_this;
    std::function<void()> explain_this_to_auto;

    // ---- page text, narration, covers ----

    // ---- activities ----
    std::shared_ptr<cards::CardGame> cardGame;  // the card matching game hosted here

    // ---- page hooks (pages with the hook block) ----
    std::shared_ptr<StepAnimator> animator;  // the page's step animator, which its aniTouch hands on

    // ---- scrubber hooks and page curl ----
    std::shared_ptr<AniData> ani_drag, ani_curl;  // step tables of the scrubber's handle

    // ---- slide puzzle hooks ----
    std::shared_ptr<engine::Group> g_slices, g_bingo;  // the pieces; the celebration's emitters

    // ---- pinch zoom ----
    // The first finger in a touch table other than the event's, and (its x - event x, its y - event y).
    std::function<std::optional<std::pair<float, float>>(const std::map<int, engine::TouchEvent>& touches,
                                                         const engine::TouchEvent& event)>
        PZ_calculateDelta;

    // ---- hosted activities ----
    std::shared_ptr<void> activity;  // the state of the activity the page hosts, for this visit
};

struct PageFuncs {
    // ---- page-script skeleton ----
    std::function<void()> prepare_common, prepare_private, prepare_special;

    // ---- page frame ----
    // The reveal's three steps; direction "prev", "next", "reLoad" or empty.
    std::function<void(const std::string& direction)> bookCover_middle_mask_mask_ready, pageCurl;
    std::function<void()> bookCover_middle_mask;
    std::function<void()> ok_cont_with;  // the page's own, when it has one
    // Drag items.
    std::function<void(engine::Rect& cover)> drag_prepare;
    std::function<void()> drag_prepare_all, hitTest_box_cover_follow;
    std::function<void(int i)> hitTest_box_cover_make, hitTest_box_cover_makes;
    std::function<bool(engine::Rect& cover, const std::vector<engine::NodePtr>& targets)> check_answer;
    // Sentence-linked items.
    std::function<void(const engine::TouchEvent&)> choose_button;
    std::function<void()> check_channel;
    std::function<void(int sentence)> call_ment;
    std::function<bool(const engine::TouchEvent&)> call_text;

    // ---- page text, narration, covers ----
    // Cover-text panel: places entry i, switches the cover language, scrolls the entries.
    std::function<void(int i)> putText;
    std::function<void(const engine::TouchEvent&)> reload_page;
    std::function<bool(const engine::TouchEvent&)> pick_text;

    // ---- page hooks (pages with the hook block) ----
    // Touch listener of items the step animator moves.
    std::function<bool(const engine::TouchEvent&)> aniTouch;
    // Plays a sound index; nothing given plays nothing.
    std::function<void(std::optional<int> sound)> makeSound;
    // The sound index of a name, or nothing.
    std::function<std::optional<int>(const std::string& name)> soundTag;
    // Gives every line of every sentence its sentence's own colour (pages with sentences).
    std::function<void()> hold_texts;
    // Fits text group k to frame k.
    std::function<void(int k)> putGroup_onContainer;

    // ---- scrubber hooks and page curl ----
    // The scrubber bound to one handle; the drags read the handle's own place.
    std::function<void()> drag_began, drag_end, planet_drag, dragBack_auto;
    std::function<bool()> drag_move;
    std::function<void(engine::Node& handle)> ani_init;
    std::function<void()> pageCurl_end;
    std::function<void()> ui_call;  // the page's own: runs once a curl's pictures are gone

    // ---- slide puzzle hooks ----
    std::function<void()> drag_lockAll_slices, sound_slide, game_bingo_emitter, game_bingo, slices_move,
        slices_put_stepByStep, go_1, go_2_ready, slices_appear;

    // ---- pinch zoom ----
    std::function<void()> map_return;  // the page's own: a touch that did not move
};

struct PageState {
    PageVars vars;
    PageFuncs funcs;
    // Counts the page's visits (the page scene's create), so that what is let go
    // after a leave is never a later visit's.
    unsigned visit = 0;
};

}  // namespace fablorin
