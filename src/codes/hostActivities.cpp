// The hosts of the card game (page 566), the swipe boxes (598) and the item
// swipe (629). Their pictures are rows of the page's layout: sprite sheets
// and pictures the hosts copy are laid out transparent; the items themselves
// move into the page's items layer, above the page-turn catcher.
#include <random>

#include "codes/hostPages.h"
#include "kelpmorBase/activities/cards.h"
#include "kelpmorBase/activities/counter.h"
#include "kelpmorBase/activities/itemSwipe.h"
#include "kelpmorBase/activities/swipeBox.h"
#include "kelpmorBase/animation/flashAniAuto.h"
#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/animation/particleDesigner.h"
#include "kelpmorBase/page/spriteGet.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/activities/activityItems.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/narration/sounds_target.h"
#include "platform/JsonNumber.h"
#include "platform/Log.h"

namespace fablorin::hostPages {
namespace {

using Phase = engine::TouchEvent::Phase;

void say(const std::string& line) { engine::logLine("hostPages", line); }

// Looks a layout row up by name. A missing or empty row is logged and comes back as null, so
// callers must test the result before using it.
engine::NodePtr entry(PageObjects& pageObjects, const std::string& name) {
    auto it = pageObjects.find(name);
    if (it == pageObjects.end() || !it->second) say("no " + name + " in the layout");
    return it == pageObjects.end() ? nullptr : it->second;
}

// The picture file of a layout row ("" when missing).
std::string fileOf(PageObjects& pageObjects, const std::string& name) {
    // The cast also fails for a row that is not an image, so that case gives "" as well, without a
    // log line.
    auto img = std::dynamic_pointer_cast<engine::Image>(entry(pageObjects, name));
    return img ? img->file : "";
}

// The sprite sheet of a layout row: the row's file, at the row's size (its
// single-size file's, whatever density the file drawn has).
engine::SpriteSheet sheetOf(PageObjects& pageObjects, const std::string& name, int frameWidth, int frameHeight,
                            int frameCount, int columns) {
    // The frame measures come from the caller and the file and full size from the row. Without an
    // image row the file stays empty and the sheet is still returned.
    engine::SpriteSheet sheet{"", frameWidth, frameHeight, frameCount, columns};
    if (auto img = std::dynamic_pointer_cast<engine::Image>(entry(pageObjects, name))) {
        sheet.file = img->file;
        sheet.width = static_cast<int>(img->width);
        sheet.height = static_cast<int>(img->height);
    }
    return sheet;
}

// Effect sound n is "effect/game_<n>.mp3", played through the object sounds
// from a holder of its own, after delay ms when one is given.
cards::MakeSound effectSounds(Hub& hub, engine::Group& layer) {
    // The map is shared by all copies of the returned function, so each n keeps one holder. It
    // holds weak pointers: the layer owns the holders, and one that has gone is made again on the
    // next call.
    auto holders = std::make_shared<std::map<int, std::weak_ptr<engine::Node>>>();
    std::weak_ptr<engine::Group> weakLayer = std::static_pointer_cast<engine::Group>(layer.shared_from_this());
    return [&hub, holders, weakLayer](int n, std::optional<double> delay) {
        auto group = weakLayer.lock();
        if (!group || !hub.services.ST) return;
        auto holder = (*holders)[n].lock();
        if (!holder) {
            auto r = engine::newRect(group.get(), 0, 0, 1, 1);
            r->isVisible = false;
            r->name = "gameSound_" + std::to_string(n);
            r->ensureExt<ObjectSound>().haveSound_name = "game_" + std::to_string(n);
            (*holders)[n] = r;
            holder = r;
        }
        // The delayed call holds the node weakly, and tests the node and the sound service again
        // when it runs, because the page may have gone in the meantime.
        std::weak_ptr<engine::Node> weak = holder;
        auto play = [&hub, weak] {
            if (auto h = weak.lock(); h && hub.services.ST) {
                hub.services.ST->sound_ready(*h);
                hub.services.ST->sound_show(*h);
            }
        };
        // No delay, zero and a negative delay all play at once.
        if (delay && *delay > 0) hub.rt.timers().after(*delay, play, holder);
        else play();
    };
}

cards::Random draws(Hub& hub) {
    // Both ends of the distribution count, so n = 4 draws 0 to 3. n must be at least 1, or the
    // range would be upside down.
    return [&hub](int n) { return std::uniform_int_distribution<int>(0, n - 1)(hub.randomSource); };
}

std::vector<engine::SpriteSequence> frames(const std::vector<std::pair<std::string, std::vector<int>>>& list) {
    std::vector<engine::SpriteSequence> out;
    for (const auto& [name, f] : list) {
        engine::SpriteSequence s;
        s.name = name;
        s.frames = f;
        s.count = static_cast<int>(f.size());
        // The time grows with the length at 200 a frame: one frame gets 200, four frames get 800.
        s.time = 200.0 * static_cast<double>(f.size());
        s.loopCount = 1;
        out.push_back(s);
    }
    return out;
}

std::shared_ptr<engine::Sprite> sprite(engine::Group& parent, const engine::SpriteSheet& sheet,
                                       const std::vector<engine::SpriteSequence>& seqs, const std::string& first,
                                       const std::string& name, float x, float y) {
    auto s = engine::newSprite(&parent, sheet, seqs);
    s->name = name;
    s->x = x;
    s->y = y;
    s->setSequence(first);
    return s;
}

}  // namespace

// Builds the whole board in the items layer and fills game->objects, which the cards functions
// work on. Without an animator or an items layer the page stays an ordinary story page. The card,
// light, counter and emitter objects are all in place before cards::init and cards::move run.
void cardGame(Hub& hub, PageState& state, PageObjects& pageObjects, int N) {
    auto animator = animatorOf(state);
    engine::Group* items = state.vars.g_items.get();
    if (!animator || !items) return;
    auto game = std::make_shared<cards::CardGame>();
    state.vars.cardGame = game;
    game->animator = animator;
    game->makeSound = effectSounds(hub, *items);
    game->random = draws(hub);
    // This name is also the settings key under which the best record is looked up at the end of
    // this function.
    game->gameName = "cardGame_" + std::to_string(N);
    game->counter = 0;
    game->replay = false;
    cards::Objects& o = game->objects;

    // Cards and small pictures: frames 1 back, 2 to 9 the pictures 1 to 8.
    const engine::SpriteSheet cardSheet = sheetOf(pageObjects, "cards_sheet", 180, 240, 9, 5);
    std::vector<std::pair<std::string, std::vector<int>>> cardFaces;
    // Picture p sits on frame p + 1, so card_0 is the back on frame 1 and card_8 is frame 9.
    for (int p = 0; p <= 8; ++p) cardFaces.push_back({"card_" + std::to_string(p), {p + 1}});
    const auto cardSeqs = frames(cardFaces);
    for (int i = 1; i <= 4; ++i) {
        // The four cards stand at x 250, 510, 770 and 1030, all face down.
        auto card = sprite(*items, cardSheet, cardSeqs, "card_0", "card_" + std::to_string(i),
                           250.0f + 260.0f * static_cast<float>(i - 1), 420);
        card->ensureExt<CardState>().num = i;
        o.sprites[i] = card;
        game->allCards.cards[i] = card;
    }
    // Lights beside each card's four sides: right, left, below, above.
    const std::string lightFile = fileOf(pageObjects, "cards_light");
    // Row 0 is filler, so that j runs from 1 to 4 like the card numbers. For card 1 at (250, 420),
    // j = 1 gives (358, 420) and j = 3 gives (250, 558).
    const float side[5][2] = {{0, 0}, {108, 0}, {-108, 0}, {0, 138}, {0, -138}};
    o.lights.resize(4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            const float x = o.sprites[i]->x + side[j][0], y = o.sprites[i]->y + side[j][1];
            // Each light is paired with an invisible one-pixel rectangle at the same spot.
            auto c = engine::newRect(items, x, y, 1, 1);
            c->isVisible = false;
            auto l = engine::newImageRect(items, lightFile, 30, 30);
            l->x = x, l->y = y;
            l->name = "cards_light_" + std::to_string(i) + "_" + std::to_string(j);
            // The two indexes differ: the card index starts at 0 here, while the side index stays
            // 1 to 4.
            o.lights[i - 1][j] = {l, c};
        }
    // Counters: the best record left, the move count right.
    const engine::SpriteSheet boxSheet = sheetOf(pageObjects, "cards_boxes", 210, 90, 4, 4);
    // The move sequence ends on frame 1, the same frame as "box", so the box looks at rest again
    // when it has played once. The right box does the same with frame 3.
    o.spritesC[1] = sprite(*items, boxSheet, frames({{"box", {1}}, {"leftBox_move", {2, 1, 2, 1}}}), "box",
                           "cards_box_left", 900, 735);
    o.spritesC[2] = sprite(*items, boxSheet, frames({{"box", {3}}, {"rightBox_move", {4, 3, 4, 3}}}), "box",
                           "cards_box_right", 1140, 735);
    const engine::SpriteSheet digitSheet = sheetOf(pageObjects, "cards_digits", 40, 56, 11, 11);
    std::vector<std::pair<std::string, std::vector<int>>> digitFaces;
    for (int d = 0; d <= 9; ++d) digitFaces.push_back({"count_" + std::to_string(d), {d + 1}});
    digitFaces.push_back({"count_b", {11}});
    const auto digitSeqs = frames(digitFaces);
    // Indexed by slot, so the first three values are unused. Slots 3 to 5 run left to right, but 6
    // to 8 run right to left: slot 6 is the rightmost digit of the move count.
    const float digitX[9] = {0, 0, 0, 880, 925, 970, 1210, 1165, 1120};
    for (int k = 3; k <= 8; ++k)
        o.spritesC[k] = sprite(*items, digitSheet, digitSeqs, "count_0", "cards_digit_" + std::to_string(k),
                               digitX[k], 745);
    // The gallery row: slot k at (70 k, 100) in its group, under the cards, clear of the menu button.
    auto gallery = engine::newGroup(items);
    gallery->name = "cards_gallery";
    gallery->x = 60;
    gallery->y = 545;
    for (int p = 1; p <= 8; ++p)
        o.spritesS[p] = sprite(*gallery, cardSheet, cardSeqs, "card_" + std::to_string(p),
                               "cards_small_" + std::to_string(p), 70.0f * static_cast<float>(p), 100);
    // An emitter that can't be made is skipped and its field stays unset. The others are stopped
    // before they join the layer, so nothing bursts when the page opens.
    for (auto* e : {&o.emitter, &o.emitter_2}) {
        auto emitter = particleDesigner::newEmitter(hub.rt, "bingo.json");
        if (!emitter) continue;
        emitter->stop();
        items->insert(emitter);
        *e = emitter;
    }
    // Two passes, so that all four cards have been through init before the first goes through
    // move. Only card 1 passes true.
    for (int i = 1; i <= 4; ++i) cards::init(hub, N, *o.sprites[i], i == 1);
    for (int i = 1; i <= 4; ++i) cards::move(hub, N, *o.sprites[i]);
    // The left counter opens on the stored best, blank before the first game.
    const useJson::Json settings = useJson::read(hub);
    // A key that is missing, is not an integer or doesn't convert to int leaves best empty. That
    // and a negative number show blanks; a stored 0 shows digits.
    const auto found = settings.find(game->gameName);
    const auto best = found != settings.end() && found->is_number_integer() ? engine::integerFrom<int>(*found)
                                                                             : std::nullopt;
    // Slots 3, 4 and 5 ask for places 2, 1 and 0, so place 0 lands in the rightmost slot.
    for (int k = 3; k <= 5; ++k)
        spriteGet::move(*o.spritesC[k], best && *best >= 0 ? counter::face(*best, 5 - k) : "count_b");
}

// Sets up two boxes from the layout, then a repeating timer that lets the second copy the first,
// then the comparison of the two. Box 1 is the one with the reacting name.
void swipeBoxes(Hub& hub, PageState& state, PageObjects& pageObjects, int /*N*/) {
    auto animator = animatorOf(state);
    engine::Group* items = state.vars.g_items.get();
    if (!animator || !items) return;
    auto boxes = std::make_shared<swipeBox::Boxes>();
    for (int b = 1; b <= 2; ++b) {
        swipeBox::Box box;
        // Previews and balls first, the box on top of its balls.
        for (int k : {6, 7, 8, 9, 2, 3, 4, 5, 1}) {
            // Part 6 of box 1 is the row swipeBox_1_06. A missing part stays null in the box and
            // is not inserted.
            box[k] = entry(pageObjects, "swipeBox_" + std::to_string(b) + "_0" + std::to_string(k));
            if (box[k]) items->insert(box[k]);
        }
        // Part 1 is the box itself. Without it the setup ends here, before the answering timer and
        // compareAct, which both need two boxes.
        if (!box[1]) return;
        if (b == 1) box[1]->name = swipeBox::kReactingBox;  // the box the child swipes
        swipeBox::init(*animator, box);
        swipeBox::move(hub, animator, box);
        boxes->boxes.push_back(box);
    }
    // The second box answers: each ball the first sends out, it sends to the same side.
    std::weak_ptr<flashAniAutoTarget> weakAnimator = animator;
    // Holds the side seen at the last tick. A ball goes out only when the side changes to
    // something other than "wait", so a side that stays for many ticks of 10 ms is answered once,
    // and the same side can be answered again after a "wait".
    auto answered = std::make_shared<std::string>("wait");
    // The timer keeps the boxes alive but not the animator, and does nothing once that has gone.
    // The stash holds it under a name so that it can be cancelled.
    hub.timerStash.put("swipeAnswerID", hub.rt.timers().every(10, [weakAnimator, boxes, answered] {
        auto animator = weakAnimator.lock();
        if (!animator) return;
        const std::string& side = boxes->boxes[0][1]->ensureExt<SwipeBoxState>().haveBall;
        if (side != "wait" && side != *answered) swipeBox::sendBall(*animator, boxes->boxes[1], side);
        *answered = side;
    }));
    swipeBox::compareAct(hub, animator, boxes);
}

// The item bobs up and down on a keyframe timeline of its own until it is taken.
static void bob(Hub& hub, PageState& state, const engine::NodePtr& item) {
    // The owner is shared because the page state keeps it after this function returns. The
    // timeline is built in order: the makers fill the owner, update takes it, and getMove starts
    // the motion.
    auto owner = std::make_shared<flashAniAuto::Owner>();
    owner->name = "itemSwipe_bob";
    owner->addXY = true;
    flashAniAuto::Keyframe rest, up;
    // Two keyframes of 600 each, at rest and 12 higher, since y grows downwards on the page.
    rest.t = up.t = 600;
    rest.x = rest.y = up.x = 0;
    up.y = -12;
    rest.e = up.e = "io";
    flashAniAuto::GroupDesc group;
    group.items = {item};
    group.keyframes = {{rest, up}};
    flashAniAuto::moveAllMaker(*owner, {group});
    owner->moveAllFuncs = flashAniAuto::moveAllFuncsMaker(owner, {group});
    flashAniAuto::update(hub, owner);
    flashAniAuto::MoveOptions endless;
    endless.howRepeat = 0;
    flashAniAuto::getMove(*owner, 1, 1, 2, endless);
    state.vars.activity = owner;
}

// Lead, target and glow are required; each of the two followers may be missing. The lead is the
// one item that listens for touches, and its listener drives the followers too.
void itemSwipes(Hub& hub, PageState& state, PageObjects& pageObjects, int /*N*/) {
    engine::Group* items = state.vars.g_items.get();
    if (!items) return;
    auto lead = entry(pageObjects, "itemSwipe_drag");
    auto target = entry(pageObjects, "itemSwipe_target");
    auto glow = entry(pageObjects, "itemSwipe_glow");
    std::vector<engine::NodePtr> followers = {entry(pageObjects, "itemSwipe_follow_1"),
                                              entry(pageObjects, "itemSwipe_follow_2")};
    if (!lead || !target || !glow) return;
    // The insert order is the drawing order: the glow lies at the bottom and the lead on top,
    // where nothing of this activity covers it.
    for (const auto& n : {glow, target, followers[0], followers[1], lead})
        if (n) items->insert(n);
    itemSwipe::Options o;
    o.catchTimeline = true;  // the first swipe stops the bobbing below
    o.limitX = {-380, 380};
    o.limitY = {-160, 160};
    o.anotherItems = {target};
    o.showItems = {glow};
    glow->alpha = 0.5f;
    // Runs before bob, while the item still stands at its layout position.
    itemSwipe::init(*lead, o);
    bob(hub, state, lead);
    auto show = std::make_shared<itemSwipe::Show>();
    show->draw = lead;
    const float speedX[] = {0.5f, -0.3f}, speedY[] = {0.2f, 0.4f};
    for (std::size_t i = 0; i < followers.size(); ++i) {
        // The speeds are picked by i, not by the place in show->follow, so the second follower
        // keeps -0.3 and 0.4 when the first is missing. The three lists grow together and stay in
        // step.
        if (!followers[i]) continue;
        itemSwipe::Options f;
        f.limitX = {-220, 220};
        f.limitY = {-90, 90};
        itemSwipe::init(*followers[i], f);
        show->follow.push_back(followers[i]);
        show->speedX.push_back(speedX[i]);
        show->speedY.push_back(speedY[i]);
    }
    // The listener is stored on the lead, so a strong pointer in it would keep the lead alive for
    // good.
    std::weak_ptr<engine::Node> weakLead = lead;
    lead->addTouchListener([&hub, weakLead, show](const engine::TouchEvent& e) {
        auto self = weakLead.lock();
        if (!self) return true;
        TouchFocus& dFocus = self->ensureExt<TouchFocus>();
        AniTouchState& dTouch = self->ensureExt<AniTouchState>();
        if (e.phase == Phase::Began) {
            // The focus ties later events of this touch to the lead, even when the finger leaves
            // it. The two branches below act only while isFocus is set.
            hub.rt.input().setFocus(self, e.id);
            dFocus.isFocus = true;
            dTouch.buttonCheck = 0;
            itemSwipe::start(hub, *self);
            for (auto& w : show->follow)
                if (auto f = w.lock()) itemSwipe::start(hub, *f);
        } else if (dFocus.isFocus && e.phase == Phase::Moved) {
            // Counts the moves of this touch, starting from the 0 set when it began.
            dTouch.buttonCheck = dTouch.buttonCheck.value_or(0) + 1;
            itemSwipe::swiping(e, *self);
            itemSwipe::moveShow(*show);
        } else if (dFocus.isFocus) {
            // Reached by every phase other than Began and Moved, so a cancelled touch ends the
            // swipe like a lifted finger. The lead ends first, then the show, then each follower.
            itemSwipe::swipeEnd(*self, false);
            itemSwipe::endShow(*show);
            for (auto& w : show->follow)
                if (auto f = w.lock()) itemSwipe::swipeEnd(*f, false);
            hub.rt.input().releaseFocus(e.id);
            dFocus.isFocus = false;
        }
        // The touch is taken even without focus, so it doesn't go on to what lies under the lead.
        return true;
    });
}

}  // namespace fablorin::hostPages
