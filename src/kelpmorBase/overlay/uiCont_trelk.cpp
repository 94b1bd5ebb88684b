// The overlay's build, its per-page refresh and the menu button and bar.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kelpmorBase/overlay/Overlay.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/recording/recorderBox_2.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Log.h"

namespace fablorin::overlay {
namespace {

// Shelf positions 37 to 40, both ends included. For these books prepare hides the first reading
// mode and, on most pages, the language pickers.
bool levelOne(const Hub& hub) { return hub.reading.shelveNum >= 37 && hub.reading.shelveNum <= 40; }

// Null is accepted because parts a profile leaves out have no node: looking up "btn_effect_3" in
// layer without the tape ring yields null.
void setVisible(const engine::NodePtr& n, bool on) {
    if (n) n->isVisible = on;
}

// Not drawn but still hit-testable: a 90 px square that takes taps around a button picture of
// about 42 px.
std::shared_ptr<engine::Rect> touchArea(float x, float y, const char* name) {
    auto r = engine::newRect(nullptr, x, y, 90, 90);
    r->name = name;
    r->isVisible = false;
    r->isHitTestable = true;
    return r;
}

}  // namespace

// The overlay is published before it is built, so code called during build already finds it as the
// hub's ui.
void uiCont_trelk::move(Hub& hub, engine::Group& uiGroup) {
    auto ui = std::make_shared<Overlay>(hub, profile_);
    hub.services.ui = ui;
    ui->build(uiGroup);
}

std::shared_ptr<services::OverlayController> uiCont_trelk_demo() {
    return std::make_shared<uiCont_trelk>(demoProfile());
}

std::shared_ptr<services::OverlayController> uiCont() { return std::make_shared<uiCont_trelk>(earlierProfile()); }

// Reads the settings anew on each call, so a changed language counts at the next use. A missing or
// non-string entry gives the device language.
std::string Overlay::languageSetting(const std::string& key) {
    const useJson::Json settings = useJson::readAfter(hub_, "project", hub_.content.projectName);
    if (settings.contains(key) && settings[key].is_string()) return settings[key].get<std::string>();
    return hub_.texts.deviceLan;
}

std::string Overlay::labelLanguage() {
    const std::string lan = textLanguage();
    return codeIndex(lan) >= 0 ? lan : "en";
}

// The index also addresses icons, pushs, pushs_add and haveLans of both picker buttons, which are
// sized to the same list. A language outside the profile gives -1, which must not be used as an
// index.
int Overlay::codeIndex(const std::string& lan) const {
    for (std::size_t i = 0; i < profile_.languages.size(); ++i)
        if (lan == profile_.languages[i]) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<engine::Image> Overlay::picture(const std::string& file, float w, float h, float x, float y) {
    return profile_.pictures == Pictures::Resources ? appImage(hub_, file, w, h, x, y)
                                                    : docImage(hub_, file, w, h, x, y);
}

std::shared_ptr<engine::Image> Overlay::ownPicture(const std::string& file, float w, float h, float x, float y) {
    return appImage(hub_, file, w, h, x, y);
}

// ---- build ----

void Overlay::build(engine::Group& uiGroup) {
    // The names are filled before any part is made, since makeModes takes its labels from
    // readStyle_names.
    book_order = bookOrder();
    book_names = bookNames();
    readStyle_names = {{{{"en", "Read by myself"}, {"vn", "Read by myself"}, {"ko", "내가 읽기"}, {"ch", "我来读"}},
                        {{"en", "Read to me"}, {"vn", "Read to me"}, {"ko", "읽어 주기"}, {"ch", "读给我"}},
                        {{"en", "Auto play"}, {"vn", "Auto play"}, {"ko", "자동 재생"}, {"ch", "自动播放"}}}};
    // From here on parts are found by name in layer. A lookup with [] of a name that was not built
    // adds a null entry, so optional parts need a check first.
    layer.clear();
    group_bar.group = engine::newGroup();
    group_bar.group->name = "group_bar";
    shalve_cover = engine::newGroup();
    shalve_cover->name = "shalve_cover";
    autoRead_bar = engine::newGroup();
    autoRead_bar->name = "autoRead_bar";

    // The away button and the repeat column with its thumbnail holders.
    auto away = ownPicture("imgAdd/main/away.png", 74, 72, 1207, 62);
    away->name = "away";
    away->isVisible = profile_.awayShown;
    layer["away"] = away;
    struct Icon {
        const char* name;
        const char* file;
        float w, h, y;
    };
    // A Hidden level repeat still builds autoRead_3 and is made invisible further down; only
    // Absent leaves it out of layer.
    std::vector<Icon> icons = {{"autoRead_1", "imgAdd/autoRead_1.png", 65, 43, profile_.repeatY[0]},
                               {"autoRead_2", "imgAdd/autoRead_2.png", 65, 67, profile_.repeatY[1]}};
    if (profile_.levelRepeat != LevelRepeat::Absent)
        icons.push_back({"autoRead_3", "imgAdd/autoRead_3_arrow.png", 65, 82, profile_.repeatY[2]});
    if (profile_.closeY) icons.push_back({"autoRead_close", "imgAdd/autoRead_close.png", 56, 57, *profile_.closeY});
    for (const Icon& i : icons) {
        auto img = ownPicture(i.file, i.w, i.h, profile_.repeatX, i.y);
        img->name = i.name;
        layer[i.name] = img;
        autoRead_bar->insert(img);
    }
    bookGroupAll = engine::newGroup(autoRead_bar.get());
    bookGroupAll->name = "bookGroupAll";
    // Only the ten empty holders are made here; no thumbnail picture is loaded during the build.
    for (int s = 0; s < 10; ++s) {
        bookGroup[s] = engine::newGroup(bookGroupAll.get());
        bookGroup[s]->name = "bookGroup_" + std::to_string(s + 1);
    }
    setAutoReadLook(1);
    if (profile_.closeY) layer["autoRead_close"]->alpha = 0.5f;

    makeCover();

    // The popup before the bar: the delete label takes its text from the catalogue.
    pop_ = std::make_shared<popCont>(hub_, profile_.pictures == Pictures::Resources);
    hub_.services.pop = pop_;
    pop_g = pop_->prepare(layer);

    // Has to come before the inserts, since it creates the mode groups, the recording panel and
    // the menu button group. The inserts then run from bottom to top, so the popup covers the bar
    // and the cover lies over the popup.
    makeItems();
    for (const auto& g : {readStyle_g[0], readStyle_g[1], readStyle_g[2]}) uiGroup.insert(g);
    for (const auto& g : {recin_g_2, group_bar.group, btn_code_g}) uiGroup.insert(g);
    uiGroup.insert(away);
    uiGroup.insert(autoRead_bar);
    uiGroup.insert(pop_g);
    uiGroup.insert(shalve_cover);

    if (profile_.levelRepeat == LevelRepeat::Hidden) layer["autoRead_3"]->isVisible = false;
    langButtons[0].setting = "voice";
    langButtons[1].setting = "text";
    item_prepare();

    // The bar starts down, so its line and texts start transparent; bar_up brings them in on pages
    // other than home.
    for (const auto& n : {engine::NodePtr(push_readStyle), push_line, engine::NodePtr(push_page)}) n->alpha = 0;
    for (const auto& g : readStyle_g) g->alpha = 0;
    // The popup is already closed; this call also gives the back key its first action, chosen by
    // the current page.
    pop_->pop_hide();
    // Comes after every part exists, because it dereferences nodes looked up by name.
    wireTouches();
    autoRead_check();
}

// The cover is a full 1280 by 800 rectangle with a touch handler of its own, under three pictures
// centred on the screen. They go in from 3 down to 1, so picture 1 lies on top.
void Overlay::makeCover() {
    auto back = engine::newRect(shalve_cover.get(), 640, 400, 1280, 800);
    back->name = "shalve_back";
    back->addTouchListener([this](const engine::TouchEvent& e) { return CF::aniTouch_base_block(hub_, e); });
    layer["shalve_back"] = back;
    struct Picture {
        const char* name;
        float w, h;
    };
    for (const Picture& p : {Picture{"tale_transition_3", 782, 668}, Picture{"tale_transition_2", 660, 401},
                             Picture{"tale_transition_1", 660, 401}}) {
        auto img = picture(std::string("imgAdd/") + p.name + ".png", p.w, p.h, 640, 400);
        img->name = p.name;
        layer[p.name] = img;
        shalve_cover->insert(img);
    }
}

void Overlay::makeItems() {
    makeBar();
    makePickers();
    useJson::readAfter(hub_, "project", hub_.content.projectName);
    hub_.overlay.readStyleNum = {{ReadStyle::By, 1}, {ReadStyle::To, 2}, {ReadStyle::Auto, 3}};
    // Only ch fills both parts, as Chinese sets the page number between the two words: 第 3 页.
    hub_.overlay.page_lan = {{"en_1", ""}, {"vn_1", ""}, {"ko_1", ""}, {"ch_1", "第"},
                     {"en_2", "page"}, {"vn_2", "page"}, {"ko_2", "페이지"}, {"ch_2", "页"}};
    makeMenuButton();
    makeModes();
    // The recording panel is its own module's; the overlay keeps its place and visibility.
    recorder = recorderBox_2::move(hub_);
    recin_g_2 = recorder->group();

    // The pickers go in after the buttons and so are drawn above the bar picture.
    group_bar.group->insert(bar_buttons);
    group_bar.group->insert(voiceAndText_g);
    for (const auto& g : {bar_buttons, voiceAndText_g})
        for (const auto& child : g->children()) hub_.TBT.ready(*child);
    hub_.TBT.ready(*btn_code_g);
    hub_.TBT.ready(*group_bar.group);
    // The transparency and the Down state have to agree: bar_cont decides by upDown alone, so a
    // mismatch would make the first tap do nothing visible.
    group_bar.group->alpha = 0;
    group_bar.upDown = services::BarPlace::Down;
}

void Overlay::makeBar() {
    bar_buttons = engine::newGroup();
    bar_buttons->name = "bar_buttons";
    // Files the node under its name and appends it to the group. The name has to be set before the
    // call, and the order of the calls is the drawing order, which is why the bar picture comes
    // first.
    auto add = [this](const engine::NodePtr& n) {
        layer[n->name] = n;
        bar_buttons->insert(n);
    };
    auto bar = picture("imgAdd/mainUI/bar.png", 1280, 121, 640, 756);
    bar->name = "bar";
    add(bar);
    if (profile_.deleteButton) {
        auto del = ownPicture("imgAdd/main/call_delete.png", 40, 42, 640, 746);
        del->name = "btn_delete";
        add(del);
        auto label = engine::newText(nullptr, hub_.overlay.pop_messages["delete_ready"], 640, 781, 640, hub_.texts.fontChoose, 23,
                                     engine::Text::Align::Center);
        label->name = "btn_delete_message";
        add(label);
    }
    struct Button {
        const char* name;
        const char* file;
        float w, h, x, y;
    };
    // The list button and its touch area both take this shift, so they stay aligned.
    const float drop = profile_.listDrop;
    for (const Button& b : {Button{"btn_exit", "imgAdd/mainUI/btn_exit.png", 42, 42, profile_.exitX, 766},
                            Button{"btn_list", "imgAdd/mainUI/btn_list.png", 41, 40, profile_.listX, 765 + drop},
                            Button{"btn_init", "imgAdd/mainUI/btn_init.png", 42, 40, profile_.initX, 765}}) {
        auto img = picture(b.file, b.w, b.h, b.x, b.y);
        img->name = b.name;
        add(img);
    }
    // The areas reach from y 713 to 803 before the list's shift. wireTouches binds the taps to
    // them instead of to the pictures when the profile has them.
    if (profile_.touchAreas) {
        add(touchArea(profile_.exitX, 758, "cover_exit"));
        add(touchArea(profile_.listX, 758 + drop, "cover_list"));
        add(touchArea(profile_.initX, 758, "cover_init"));
    }
    // The tape button: two screen heights below its place while tapes are off.
    auto rec = picture("imgAdd/mainUI/btn_rec.png", 96, 94, 760, 754 + (hub_.narration.record_avail ? 0 : 2 * 800));
    rec->name = "btn_rec";
    add(rec);
    // The ring lies on the tape button and stays hidden until voiceAndText_g_hide shows it.
    if (profile_.tapeRing) {
        auto ring = picture("imgAdd/mainUI/btn_effect.png", 89, 86, 760, 753);
        ring->name = "btn_effect_3";
        ring->isVisible = false;
        add(ring);
    }
    for (const engine::NodePtr& tape : recin_g)
        if (tape) bar_buttons->insert(tape);
}

// A toggle on tapesShown: the first press swaps the pickers for the tapes, the next swaps them
// back. Without the tape ring it stops after the log line.
void Overlay::btn_rec_cont() {
    const int count = hub_.narration.recordAvailHowmany;
    engine::logLine(profile_.name, "btn_rec_cont : tapes " + std::to_string(count));
    if (!profile_.tapeRing) return;
    if (!tapesShown) {
        voiceAndText_g_hide();
        tapesShown = true;
        // The page's tape list, made empty the first time (the slots themselves are the tapes' module's).
        useJson::Json tapes = useJson::readAfter(hub_, "project", hub_.content.projectName).value("tapes", useJson::Json::object());
        // A stored value of another type is replaced by an empty object, so that the key lookup
        // and the write below work.
        if (!tapes.is_object()) tapes = useJson::Json::object();
        const std::string key = "t_" + std::to_string(hub_.reading.curPage);
        // An existing list is kept, so marks already stored for the page survive. A new one gets a
        // zero per tape: page 5 with 3 tapes stores "t_5" as [0, 0, 0]. A negative count is raised
        // to 0 first, as the cast to size_t would turn it into a huge length.
        if (!tapes.contains(key)) {
            tapes[key] = std::vector<int>(static_cast<std::size_t>(std::max(count, 0)), 0);
            useJson::put(hub_, "tapes", tapes);
        }
    } else {
        voiceAndText_g_show();
        tapesShown = false;
    }
}

// The pickers are switched through their group's visibility and the tapes through alpha;
// voiceAndText_g_show undoes exactly these steps.
void Overlay::voiceAndText_g_hide() {
    setVisible(layer["btn_effect_3"], true);
    setVisible(voiceAndText_g, false);
    for (const engine::NodePtr& tape : recin_g)
        if (tape) tape->alpha = 1;
}

void Overlay::voiceAndText_g_show() {
    setVisible(layer["btn_effect_3"], false);
    setVisible(voiceAndText_g, true);
    for (const engine::NodePtr& tape : recin_g)
        if (tape) tape->alpha = 0;
}

void Overlay::makePickers() {
    voiceAndText_g = engine::newGroup();
    voiceAndText_g->name = "voiceAndText_g";
    auto add = [this](const std::shared_ptr<engine::Image>& n) {
        layer[n->name] = n;
        voiceAndText_g->insert(n);
    };
    auto languagePicture = [this](const std::string& kind, const std::string& code, float w, float h, float x,
                                  float y) {
        // The vn pictures come from the app's resources in every profile; the other languages
        // follow the profile's picture source.
        return code == "vn" ? ownPicture("imgAdd/main/" + kind + "_vn.png", w, h, x, y)
                            : picture("imgAdd/mainUI/" + kind + "_" + code + ".png", w, h, x, y);
    };
    LangButton& voice = langButtons[0];
    LangButton& text = langButtons[1];
    text.button = picture("imgAdd/mainUI/btn_text.png", 96, 94, 653, 754);
    text.button->name = "btn_text";
    voice.button = picture("imgAdd/mainUI/btn_voice.png", 96, 94, 546, 754);
    voice.button->name = "btn_voice";
    add(text.button);
    add(voice.button);

    const std::vector<std::string>& codes = profile_.languages;
    const std::size_t count = codes.size();
    // Every list gets one slot per language up front, so the slots can be filled by language index
    // although the badges are created in another order.
    for (LangButton* b : {&voice, &text}) {
        b->icons.assign(count, nullptr);
        b->pushs.assign(count, nullptr);
        b->pushs_add.assign(count, nullptr);
        b->haveLans.assign(count, 0);
    }
    // The text button's icons go in first, so the narration icons are drawn above them. Each place
    // list needs at least as many entries as the profile has languages, since it is indexed
    // without a check.
    for (int pass = 0; pass < 2; ++pass) {
        LangButton& b = pass == 0 ? text : voice;
        const std::vector<Place>& places = pass == 0 ? profile_.textIcons : profile_.voiceIcons;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& code = codes[i];
            auto icon = languagePicture("lan", code, 84, 78, places[i].x, places[i].y);
            // Both pickers share layer, so the names must differ: ko gives "lan_ko" for text and
            // "lan_ko_2" for narration.
            icon->name = "lan_" + code + (pass == 0 ? "" : "_2");
            // Icons start in their closed look, transparent and at 0.9 of their size.
            icon->alpha = 0;
            icon->xScale = icon->yScale = 0.9f;
            b.icons[i] = icon;
            add(icon);
        }
    }
    voice.glow = picture("imgAdd/mainUI/btn_effect.png", 84, 78, 546, 753);
    voice.glow->name = "btn_effect";
    text.glow = picture("imgAdd/mainUI/btn_effect.png", 84, 78, 653, 753);
    text.glow->name = "btn_effect_2";
    for (const auto& g : {voice.glow, text.glow}) {
        g->alpha = 0;
        add(g);
    }
    // Badges: narration, narration second, text, text second; each set in
    // list order with English last (ch, ko, vn, en).
    struct Set {
        LangButton* button;
        bool second;
        float x;
        const char* suffix;
    };
    // Holds language indices in drawing order. For a list of en, ko, ch it becomes 1, 2, 0. The
    // badges of one set share one spot, so the last, English, lies on top.
    std::vector<std::size_t> drawOrder;
    for (std::size_t i = 0; i < count; ++i)
        if (codes[i] != "en") drawOrder.push_back(i);
    for (std::size_t i = 0; i < count; ++i)
        if (codes[i] == "en") drawOrder.push_back(i);
    // A second badge sits 20 px left of the first, at 557 against 577 and at 664 against 684, and
    // starts transparent.
    for (const Set& s : {Set{&voice, false, 577, ""}, Set{&voice, true, 557, "_add"}, Set{&text, false, 684, "_2"},
                         Set{&text, true, 664, "_2_add"}}) {
        for (std::size_t i : drawOrder) {
            const std::string& code = codes[i];
            auto badge = languagePicture("push", code, 41, 42, s.x, 723);
            badge->name = "push_" + code + s.suffix;
            if (s.second) {
                badge->alpha = 0;
                // Stored by language index rather than by drawing position, so it lines up with
                // codeIndex.
                s.button->pushs_add[i] = badge;
            } else {
                s.button->pushs[i] = badge;
            }
            add(badge);
        }
    }
}

void Overlay::makeMenuButton() {
    btn_code_g = engine::newGroup();
    btn_code_g->name = "btn_code_g";
    const std::string lan = textLanguage();
    // The font follows the text language; a language without a font family gets the app's chosen
    // font.
    auto fonts = hub_.texts.font_family.find(lan);
    const std::string font = fonts != hub_.texts.font_family.end() ? fonts->second.normal : hub_.texts.fontChoose;
    auto button = picture("imgAdd/mainUI/btn_code.png", 126, 75, 63, 757);
    button->name = "btn_code";
    layer["btn_code"] = button;
    push_readStyle = engine::newText(nullptr, "", profile_.titleX, 769.5f, profile_.titleWidth, font, 15,
                                     engine::Text::Align::Left);
    push_readStyle->name = "push_readStyle";
    push_page = engine::newText(nullptr, "1 / 1", 289, 744.5f, 300, font, 15, engine::Text::Align::Left);
    push_page->name = "push_page";
    push_line = engine::newLine(nullptr, {{123, 757}, {profile_.lineEndX, 757}}, 1, {1, 1, 1, 1});
    push_line->name = "push_line";
    for (const engine::NodePtr& n : {engine::NodePtr(button), engine::NodePtr(push_readStyle), push_line,
                                     engine::NodePtr(push_page)})
        btn_code_g->insert(n);
    // Only the picture is readied here, as bar_cont pulses it on its own; makeItems readies the
    // whole group.
    hub_.TBT.ready(*button);
}

void Overlay::makeModes() {
    const std::string lan = textLanguage();
    auto fonts = hub_.texts.font_family.find(lan);
    const std::string font = fonts != hub_.texts.font_family.end() ? fonts->second.normal : hub_.texts.fontChoose;
    // The font is looked up by the raw text language, the label by one the profile has: with a
    // text language the profile lacks, the labels are English while the font lookup still uses the
    // original code.
    const std::string label = labelLanguage();
    // The middle choice stands 38 px further right than the other two.
    const float xs[3] = {903, 941, 903}, ys[3] = {350, 486, 621};
    for (int i = 0; i < 3; ++i) {
        auto g = engine::newGroup();
        g->name = "readStyle_g_" + std::to_string(i + 1);
        auto icon = picture("imgAdd/mainUI/readStyle_" + std::to_string(i + 1) + ".png", 111, 111, xs[i], ys[i]);
        icon->name = "readStyle_" + std::to_string(i + 1);
        layer[icon->name] = icon;
        auto name = engine::newText(nullptr, readStyle_names[i][label], 0, ys[i], 0, font, 30, engine::Text::Align::Center);
        name->name = "name";
        name->setFillColor(0.2f, 0.2f, 0.2f, 1);
        // The text is placed by its centre, so half its measured width is added to keep a 10 px
        // gap to the icon. For the first icon the text starts at 903 + 55.5 + 10 = 968.5, and a
        // label 100 px wide is centred at 1018.5.
        name->x = icon->x + 55.5f + 10 + name->measuredWidth() / 2;
        g->insert(icon);
        g->insert(name);
        // Readied only after the label has its final place.
        hub_.TBT.ready(*g);
        readStyle_g[i] = g;
        readStyle[i] = {icon, name};
    }
}

void Overlay::wireTouches() {
    onTap(hub_, *layer["away"], [this](const engine::TouchEvent&) { awayAct(); });
    // In this form only the menu button listens and the bar stays where it is; the other forms
    // also make the bar itself touchable.
    if (profile_.barTouch == BarTouch::Fade) {
        onTap(hub_, *layer["btn_code"], [this](const engine::TouchEvent& e) { bar_cont(e); });
    } else {
        // The menu button's group and the bar note their place on a press; the
        // bar snaps back into the screen on every release.
        const bool drag = profile_.barTouch == BarTouch::Drag;
        // The menu button's group and the bar get the same hooks, so a press or drag on either one
        // acts on both.
        for (engine::Node* n : {static_cast<engine::Node*>(btn_code_g.get()), layer["bar"].get()}) {
            TapHooks& d = n->ensureExt<TapHooks>();
            d.touch_began = [this](engine::Node&, const engine::TouchEvent&) { group_bar_began(); };
            if (drag) {
                d.touch_move = [this](engine::Node&, const engine::TouchEvent& e) { group_bar_move(e); };
                // A release far sideways does not toggle, but the bar must not stay off screen.
                d.touch_away = [this](engine::Node&, const engine::TouchEvent&) { group_bar_act(); };
            }
        }
        // bar_cont ends in group_bar_act for these profiles, so a release on the menu button snaps
        // the bar just as a release on the bar does.
        onTap(hub_, *btn_code_g, [this](const engine::TouchEvent& e) { bar_cont(e); });
        onTap(hub_, *layer["bar"], [this](const engine::TouchEvent&) { group_bar_act(); });
    }
    // The chosen names must exist in layer, as they are dereferenced below; makeBar adds the cover
    // areas under the same profile flag.
    const char* exitTarget = profile_.touchAreas ? "cover_exit" : "btn_exit";
    const char* listTarget = profile_.touchAreas ? "cover_list" : "btn_list";
    const char* initTarget = profile_.touchAreas ? "cover_init" : "btn_init";
    onTap(hub_, *layer[exitTarget], [this](const engine::TouchEvent&) { exit(); });
    onTap(hub_, *layer[listTarget], [this](const engine::TouchEvent&) { goToHome(); });
    onTap(hub_, *layer[initTarget], [this](const engine::TouchEvent&) { goToReadAgain(); });
    onTap(hub_, *layer["btn_rec"], [this](const engine::TouchEvent&) { btn_rec_cont(); });
    // The delete button's action is the home page's; the listener is set once here.
    if (profile_.deleteButton) onTap(hub_, *layer["btn_delete"], [](const engine::TouchEvent&) {});
    for (int i = 0; i < 3; ++i) {
        TapHooks& d = readStyle_g[i]->ensureExt<TapHooks>();
        d.touch_began = [this, i](engine::Node&, const engine::TouchEvent&) {
            pulse(hub_, *readStyle[i].button);
            if (profile_.controlLines) engine::logLine("readStyle_began", "readStyle_began is activated");
        };
        onTap(hub_, *readStyle_g[i], [this, i](const engine::TouchEvent&) {
            if (i == 0) readStyle_1_act();
            else if (i == 1) readStyle_2_act();
            else readStyle_3_act();
        });
    }
    for (int n = 1; n <= 3; ++n) {
        // Searched with find because autoRead_3 is missing in profiles without the level repeat,
        // and [] would add a null node and then dereference it.
        auto icon = layer.find("autoRead_" + std::to_string(n));
        if (icon != layer.end())
            onTap(hub_, *icon->second, [this, n](const engine::TouchEvent&) { autoRead_cont(n); });
    }
    // Closing the repeat column does the same as the bar's restart button.
    if (profile_.closeY) onTap(hub_, *layer["autoRead_close"], [this](const engine::TouchEvent&) { goToReadAgain(); });
}

// ---- per-page refresh ----

void Overlay::prepare() {
    // k is the page counted within the book: with a pageGap of 4, page 7 is k 3. The blocks below
    // run from general to specific and a later one overrides an earlier one, so their order
    // decides what is shown.
    const int N = hub_.reading.curPage;
    const int k = N - hub_.reading.pageGap;
    const bool home = N == 1;
    setVisible(recin_g_2, false);

    // On a book's first page there is nothing to restart yet, so that button is hidden, while the
    // way to the list stays.
    const bool opening = !home && k == 1;
    setVisible(layer["btn_init"], !home && !opening);
    setVisible(layer["btn_list"], !home);
    if (profile_.deleteButton) {
        setVisible(layer["btn_delete"], home);
        setVisible(layer["btn_delete_message"], home);
    }
    // The areas are permanently invisible, so hiding them means turning off their hit test;
    // otherwise they would still take taps where their button is gone.
    if (profile_.touchAreas) {
        layer["cover_init"]->isHitTestable = !home && !opening;
        layer["cover_list"]->isHitTestable = !home;
    }

    // Page 3 of a book offers the reading modes; every other page, home included, hides them.
    if (!home && k == 3) {
        readStyle_show();
        hub_.rt.system().setIdleTimer(true);
    } else {
        readStyle_hide();
    }
    if (!home && levelOne(hub_)) {
        setVisible(readStyle_g[0], false);
        setVisible(voiceAndText_g, false);
        setVisible(recin_g_2, false);
    } else {
        setVisible(readStyle_g[0], true);
        setVisible(voiceAndText_g, true);
    }
    // The first test is the same as k <= 3, so it covers a book's opening pages.
    if (N <= hub_.reading.pageGap + 3 || home) {
        setVisible(voiceAndText_g, false);
        setVisible(recin_g_2, false);
    }
    // Auto play leaves out the first mode and the pickers. A book that turns its own pages gets
    // few touches, so the idle timer is switched off here, after page 3 may have switched it on
    // above.
    if (hub_.reading.readStyle == ReadStyle::Auto) {
        setVisible(readStyle_g[0], false);
        setVisible(voiceAndText_g, false);
        setVisible(recin_g_2, false);
        hub_.rt.system().setIdleTimer(false);
    }
    // These two lines have the last word. On page 5 of a level-1 book the recording panel's group
    // is hidden above and shown again here; on page 3 the pickers return although the opening-page
    // rule hid them, in auto play too.
    if (!home && k > 3) setVisible(recin_g_2, true);
    if (!home && k == 3) setVisible(voiceAndText_g, true);
}

// Brings back only the menu button and, where the profile has it, the away button; the bar waits
// for a tap.
void Overlay::showUi() {
    setVisible(btn_code_g, true);
    setVisible(layer["away"], profile_.awayShown);
}

void Overlay::hideUi() {
    setVisible(btn_code_g, false);
    setVisible(layer["away"], false);
    // The bar has a group of its own, so hiding the menu button would leave an open bar on the
    // screen.
    if (group_bar.upDown == services::BarPlace::Up) bar_down();
}

// ---- menu button and bar ----

void Overlay::bar_up() {
    // On the home page the title, line and page number stay hidden while the bar is up.
    if (hub_.reading.curPage != 1)
        for (const auto& n : {engine::NodePtr(push_page), push_line, engine::NodePtr(push_readStyle)}) n->alpha = 1;
    // The target y is the bar's present y, so it fades in wherever it was dragged and only its
    // alpha changes.
    play(hub_, *group_bar.group, {{.t = 200, .y = group_bar.group->y, .a = 1.0f, .e = "outQuad"}});
    group_bar.upDown = services::BarPlace::Up;
    autoRead_check();
}

void Overlay::bar_down() {
    // The texts vanish at once, on every page, while the bar takes 200 ms to fade.
    for (const auto& n : {engine::NodePtr(push_page), push_line, engine::NodePtr(push_readStyle)}) n->alpha = 0;
    play(hub_, *group_bar.group, {{.t = 200, .y = group_bar.group->y, .a = 0.0f, .e = "outQuad"}});
    group_bar.upDown = services::BarPlace::Down;
    autoRead_check();
}

void Overlay::bar_cont(const engine::TouchEvent& event) {
    // Stops a fade or snap still running, so that the new tweens start from the bar's actual place
    // and do not compete with the old ones.
    hub_.TBT.cancelAllTransitions(*group_bar.group);
    // The fading bar takes a tap within 50 px up or down; the snapping one within 5 px.
    const float reach = profile_.barTouch == BarTouch::Fade ? 50 : 5;
    // The limit itself is excluded: a finger that moved 5 px on a movable bar counts as a drag and
    // does not toggle.
    if (std::fabs(event.y - event.yStart) < reach) {
        engine::Node& button = *layer["btn_code"];
        const TweenBoxState& d = button.ensureExt<TweenBoxState>();
        // The pulse is sized from the stored rest scale, not the present one, so quick taps do not
        // add up: a rest of 1 goes to 1.1 and back to 1.
        const float rest = d.firstXS.value_or(1);
        play(hub_, button,
             {{.t = 100, .xs = rest * 1.1f, .ys = rest * 1.1f, .e = "outQuad"},
              {.t = 100, .d = 100, .xs = rest, .ys = rest, .e = "outQuad"}});
        if (group_bar.upDown == services::BarPlace::Down) bar_up();
        else bar_down();
    }
    // Runs after a drag as well as a tap, so a bar dropped outside its limits returns.
    if (profile_.barTouch != BarTouch::Fade) group_bar_act();
}

// ---- the bar's place ----

namespace {
// The bar's limits: its rest y and the y at which its top meets the screen's top.
constexpr float kBarRestY = 0, kBarTopY = -(800 - 121), kBarSnapTopY = kBarTopY - 13;
}  // namespace

// Both start places are kept, because group_bar_move adds the whole distance since the press to
// them.
void Overlay::group_bar_began() {
    barMoveStartY_ = group_bar.group->y;
    codeMoveStartY_ = btn_code_g->y;
    bar_push_check();
}

void Overlay::group_bar_move(const engine::TouchEvent& event) {
    // Measured from the start of the press, not from the last event, so a missed move event causes
    // no drift. A finger going from y 750 to 600 puts a bar that began at 0 at -150.
    const float d = event.y - event.yStart;
    group_bar.group->y = barMoveStartY_ + d;
    btn_code_g->y = codeMoveStartY_ + d;
}

// Between -679 and 0 the bar stays where it was dropped. Above that range, at -700 for example, it
// goes to the snap place at -692, and below it back to 0.
void Overlay::group_bar_act() {
    const float y = group_bar.group->y;
    if (y > kBarRestY) group_bar_bottomIn();
    else if (y < kBarTopY) group_bar_topIn();
}

// The bar and the menu button's group get the same target, so they line up again after a drag. The
// place lies beyond the limit of -679, so a further release there merely tweens to the same spot.
void Overlay::group_bar_topIn() {
    play(hub_, *group_bar.group, {{.t = 200, .y = kBarSnapTopY, .e = "outQuad"}});
    play(hub_, *btn_code_g, {{.t = 200, .y = kBarSnapTopY, .e = "outQuad"}});
}

void Overlay::group_bar_bottomIn() {
    play(hub_, *group_bar.group, {{.t = 200, .y = kBarRestY, .e = "outQuad"}});
    play(hub_, *btn_code_g, {{.t = 200, .y = kBarRestY, .e = "outQuad"}});
}

}  // namespace fablorin::overlay
