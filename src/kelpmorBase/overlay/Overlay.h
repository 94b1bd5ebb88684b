// The reading overlay (hub `ui`): the layer of controls above every page,
// built once per run into `uiGroup` by an overlay controller. One overlay
// serves every variant; its profile (uiProfile.h) holds what differs.
//
// Drawing order, bottom to top: the three reading-mode choices, the
// recording panel's holder, the bottom bar (its buttons, then the language
// pickers), the menu button with its labels, the away button, the auto-play
// repeat column, the popup and the book-opening cover.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelpmorBase/overlay/popCont.h"
#include "kelpmorBase/overlay/uiProfile.h"
#include "kelpmorBase/recording/recorderBox_2.h"
#include "kelpmorBase/services/Services.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;

namespace overlay {

// The book titles by language (40 each, in title order) and the title number of each shelf position.
std::map<std::string, std::vector<std::string>> bookNames();
std::vector<int> bookOrder();

class Overlay final : public services::OverlayUi {
public:
    Overlay(Hub& hub, Profile profile) : profile_(std::move(profile)), hub_(hub) {}
    const Profile& profile() const { return profile_; }

    // The build of `move`, into uiGroup.
    void build(engine::Group& uiGroup);
    popCont& popup() { return *pop_; }

    // ---- structure ----
    void prepare() override;
    void showUi() override;
    void hideUi() override;

    // ---- menu button and bar ----
    void bar_up();
    void bar_down() override;
    void bar_cont(const engine::TouchEvent& event);
    // The bar's place (profiles whose bar answers touches).
    void group_bar_began();
    void group_bar_move(const engine::TouchEvent& event);
    void group_bar_act();
    void group_bar_topIn();
    void group_bar_bottomIn();

    // ---- reading modes ----
    void readStyle_show();
    void readStyle_hide();
    void readStyle_checkLan();
    void readStyle_1_act();
    void readStyle_2_act();
    void readStyle_3_act() override;

    // ---- repeat column ----
    void autoRead_check();
    void autoRead_reset();
    void autoRead_cont(int autoNum);
    bool check_download_book() const;
    void alert_download_book();
    void autoRead_3_boxFill(int shelf) override;

    // ---- cover, questions, leaving ----
    void shalve_cover_in() override;
    void shalve_cover_out() override;
    void close_cont() override;
    void first_cont() override;
    void exit() override;
    void exitIn();
    // The level-1 question; its OK goes home.
    void level_1_cont();
    void goToHome();
    void goToReadAgain();
    // The tape button's action. The per-page tapes are off in this build: the
    // reading app's overlay only says so; one with the tape ring swaps the
    // pickers for the tape slots and back, noting the page in "tapes".
    void btn_rec_cont();
    void voiceAndText_g_hide();
    void voiceAndText_g_show();
    bool tapesShown = false;  // `btn_rec.showHide` "show": the tape slots replace the pickers
    void awayAct();

    // ---- language pickers ----
    struct LangButton {
        std::string setting;  // "voice" or "text"
        std::shared_ptr<engine::Image> button, glow;
        // By language in the profile's order: icons, badges, second badges.
        std::vector<std::shared_ptr<engine::Image>> icons, pushs, pushs_add;
        std::vector<int> haveLans;
        int haveLansSum = 0;
        std::string beforeHaveLan, willHaveLan;
        bool showIcon = false;
        // The press-and-slide picker: the row under the finger (from 1; 0 once
        // revealed with none chosen; none before), the row of the language shown.
        std::optional<int> pushNum, pushNum_before;
        bool longPush = false, swipeActivated = false;
        services::BarPlace menu_upDown = services::BarPlace::Up;  // Down: the rows open below the bar
        double pressStart = 0;
        engine::TimerHandle pressCheck_timerID;
    };
    // The narration button (0) and the text button (1).
    std::array<LangButton, 2> langButtons;
    void item_prepare();
    void haveLans_check(LangButton& button);
    void subIcons_showHide(LangButton& button, bool toggle);
    // Each icon's y for the bar's place: its rest y, mirrored below the bar
    // while the bar lies more than 450 px above its rest.
    std::vector<float> subIcons_checkBar(const LangButton& button);
    void subIcons_show(LangButton& button);
    void subIcons_hide(LangButton& button);
    void bar_push_check();
    void push_chooseLan(LangButton& button, const std::string& lan);
    void push_swipeLan(LangButton& button);
    // The press-and-slide picker for a picker button; the overlay binds it to
    // no control. A press held 500 ms reveals the rows, a slide away from the
    // bar picks one, a short press toggles through the button's history.
    // False (not consumed) on an overlay without it.
    bool pull_cont(LangButton& button, const engine::TouchEvent& event);
    // The picks of `pull_cont` by row; rows[0] is the slot ahead of the list.
    struct ChoiceHistory {
        std::vector<int> rows;
        int count = 0;  // short presses that toggled through it
    };
    ChoiceHistory beforeVoiceChoose, beforeTextChoose;
    void forceLanguage(const std::string& setting, const std::string& before, const std::string& now) override;

    // Groups besides those of the base.
    std::array<std::shared_ptr<engine::Group>, 3> readStyle_g;
    std::shared_ptr<engine::Group> autoRead_bar, shalve_cover, pop_g, bar_buttons;
    // Repeat-column thumbnails: per shelf its group, its four pictures and whether they are built.
    std::array<std::shared_ptr<engine::Group>, 10> bookGroup;
    std::array<std::array<std::shared_ptr<engine::Image>, 4>, 10> books;
    std::array<int, 10> bookMark{};
    std::shared_ptr<engine::Group> bookGroupAll;
    // The per-page tapes, in the order of their numbers; none in this build. Those listed
    // when the overlay is built go into the bar's button group.
    std::vector<engine::NodePtr> recin_g;
    // The recording panel; its group is `recin_g_2`.
    std::shared_ptr<recorderBox_2::Panel> recorder;

private:
    void makeCover();
    void makeItems();
    void makeBar();
    void makePickers();
    void makeMenuButton();
    void makeModes();
    void wireTouches();
    void setAutoReadLook(int selected);
    // Runs start at once, or after the level-1 question when ask is set.
    void startAfterLevelOneConfirm(bool ask, std::function<void()> start);
    LangButton& buttonOf(const std::string& setting);
    // The language setting "text" or "voice" (the device language when unset).
    std::string languageSetting(const std::string& key);
    std::string textLanguage() { return languageSetting("text"); }
    // The labels' language: the text language, English for one the profile lacks.
    std::string labelLanguage();
    int codeIndex(const std::string& lan) const;
    // A control picture from the profile's folder, or from the app's resources.
    std::shared_ptr<engine::Image> picture(const std::string& file, float w, float h, float x, float y);
    std::shared_ptr<engine::Image> ownPicture(const std::string& file, float w, float h, float x, float y);
    // The common reset of the three ways of leaving or restarting a book.
    void resetReading(bool showPickers);
    // `pull_cont`'s reveal, its row pulse and its tweens.
    void pullReveal(LangButton& button);
    void pullPulseRow(LangButton& button, int row);
    void pullCancelTweens(LangButton& button);

    const Profile profile_;
    Hub& hub_;
    // The y of the bar and of the menu button's group when the press on either began.
    float barMoveStartY_ = 0, codeMoveStartY_ = 0;
    std::shared_ptr<popCont> pop_;
};

// `uiCont_trelk`: builds the overlay of its profile (the reading app's by
// default) and publishes it as hub `ui` and its popup as hub `pop`.
class uiCont_trelk final : public services::OverlayController {
public:
    explicit uiCont_trelk(Profile profile = liveProfile()) : profile_(std::move(profile)) {}
    void move(Hub& hub, engine::Group& uiGroup) override;

private:
    Profile profile_;
};

// The demo build's overlay controller, to publish as `UC` when `isDemo` is set.
std::shared_ptr<services::OverlayController> uiCont_trelk_demo();
// The earlier overlay controller (`--overlay earlier`).
std::shared_ptr<services::OverlayController> uiCont();

}  // namespace overlay
}  // namespace fablorin
