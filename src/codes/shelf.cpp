// The shelf's build and its badge refresh.
#include "codes/shelf.h"

#include <algorithm>

#include "codes/pageSkeleton.h"
#include "kelpmorBase/content/bookDelete.h"
#include "kelpmorBase/narration/sounds_target.h"
#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/page/retellTheStory.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/shell/bookModel.h"
#include "platform/ImageCache.h"
#include "platform/Log.h"

namespace fablorin::codes {

using overlay::play;

namespace {

// Cover order on the strip: the first shelf's covers, then the others.
constexpr int kCoverOrder[40] = {37, 38, 39, 40, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
// Neighbouring slots are 249 px apart. With touch areas 223 px wide (makeAreas) that leaves 26 px
// between two covers.
constexpr float kSlotX[4] = {267, 516, 765, 1014};

void say(const std::string& message) { engine::logLine("code_1", message); }

}  // namespace

// The mode sits in the hub and not in Shelf, so code that holds only the hub, such as the tick in
// blink_delete, can read it.
ShelfState& shelfState(Hub& hub) { return hub.moduleStates.ensure<ShelfState>(); }

// A name that is absent and a name stored with a null pointer both give null, so callers test the
// result before they use it.
engine::NodePtr Shelf::object(const std::string& name) {
    auto it = objects_.find(name);
    if (it == objects_.end() || !it->second) {
        say("no " + name + " on the home page");
        return nullptr;
    }
    return it->second;
}

// Uses find, so asking for an unknown name adds no empty entry to the overlay's map. Null comes
// back without a printed line, unlike object().
engine::NodePtr Shelf::layer(const std::string& name) {
    if (!hub_.services.ui) return nullptr;
    auto it = hub_.services.ui->layer.find(name);
    return it == hub_.services.ui->layer.end() ? nullptr : it->second;
}

// The folder is asked on each call and nothing is remembered, so the answer follows a download or
// a deletion at once. The book number goes straight in as an index to bookGaps.
bool Shelf::installed(int book) const {
    return fileExists(hub_.rt.files(), markerOf(hub_.book.bookGaps[book]), engine::Folder::Documents);
}

// Shelf and slot both count from 1 here, while book_map counts both from 0. The loops in
// check_source and cont_delete therefore use k and j for this call but k - 1 and j - 1 for the
// cover.
int Shelf::bookAt(int shelf, int slot) const { return hub_.book.shalve_map[shelf][slot]; }

// The areas are invisible but still take touches. They are made without a parent and stored in
// objects_ by name; build() then puts them into a layer group.
void Shelf::makeAreas() {
    auto area = [this](const std::string& name, float x, float y, float w, float h) {
        auto r = engine::newRect(nullptr, x, y, w, h);
        r->name = name;
        r->isVisible = false;
        r->isHitTestable = true;
        objects_[name] = r;
        return r;
    };
    arrow_left = area("arrow_left", 391, 620, 494, 73);
    arrow_right = area("arrow_right", 892, 620, 494, 73);
    for (int j = 0; j < 4; ++j) cover_btn[j] = area("cover_btn_" + std::to_string(j + 1), kSlotX[j], 460, 223, 223);
}

// Sorts the layout's objects into groups that slide or nudge as one. A missing badge, plate or
// cover leaves a null in its array, and the later loops skip it.
void Shelf::makeStrip() {
    shelfBadges = engine::newGroup();
    shelfBadges->name = "shelfBadges";
    prevPlates = engine::newGroup();
    prevPlates->name = "prevPlates";
    nextPlates = engine::newGroup();
    nextPlates->name = "nextPlates";
    for (int k = 0; k < kShelves; ++k) {
        badges[k] = object("item_05_" + twoDigits(k));
        plates[k] = object("item_06_" + twoDigits(k));
        if (badges[k]) shelfBadges->insert(badges[k]);
        if (!plates[k]) continue;
        prevPlates->insert(plates[k]);
        const auto* shape = dynamic_cast<const engine::Shape*>(plates[k].get());
        // The copy takes the plate's own size; 150 x 45 stands in when the layout object is not a
        // Shape.
        const float w = shape ? shape->width : 150, h = shape ? shape->height : 45;
        // A shelf's plate is needed in two places. Plate 5 stands on the left while shelf 6 is in
        // view and on the right while shelf 4 is, so the right side gets its own copy. check_arow
        // chooses which one shows.
        auto copy = engine::newImageRect(nextPlates.get(), contentPath(hub_, "images/p1_" + plates[k]->name + ".png"), w, h);
        copy->name = plates[k]->name + "_next";
        copy->x = 941;
        copy->y = 623;
        plateCopies[k] = copy;
    }
    coverWindow = engine::newGroup();
    coverWindow->name = "coverWindow";
    coverStrip = engine::newGroup(coverWindow.get());
    coverStrip->name = "coverStrip";
    ObjectSound& stripSound = coverStrip->ensureExt<ObjectSound>();
    stripSound.haveSound_way = "loadSound";
    stripSound.haveSound_path = "";
    stripSound.haveSound_style = ".mp3";
    stripSound.haveSound_volume = 1;
    // i is the place on the strip, counted from 1, not the number in the picture's name: place 1
    // takes items_01_37, place 5 takes items_01_01.
    for (int i = 1; i <= 40; ++i) {
        engine::NodePtr c = object("items_01_" + twoDigits(kCoverOrder[i - 1]));
        if (!c) continue;
        // The integer division gives the shelf counted from 0: places 1 to 4 give 0, place 5 gives
        // 8 / 4 - 1 = 1 and moves 995 px, place 40 gives 9 and moves 8955 px. The shift is added
        // to the layout's x, so it may run only once for each cover object.
        c->x += kBookGap * static_cast<float>((i + 3) / 4 - 1);
        coverStrip->insert(c);
        book_map[(i - 1) / 4][(i - 1) % 4].cover = c;
    }
}

// Needs the covers at their final strip positions, because each copy and badge takes its place
// from its cover. Each cell with a cover gets all four pictures, and check_source and the touch
// methods use them after testing the cover alone.
void Shelf::makeBadges() {
    cover = engine::newGroup();
    cover->name = "book_map_cover";
    const engine::Files& files = hub_.rt.files();
    for (int k = 0; k < kShelves; ++k) {
        for (int j = 0; j < 4; ++j) {
            Cover& c = book_map[k][j];
            if (!c.cover) continue;
            const float x = c.cover->x, y = c.cover->y;
            c.copy = engine::newImageRect(cover.get(), contentPath(hub_, "images/p1_" + c.cover->name + ".png"), 223, 223);
            c.copy->name = c.cover->name + "_cover";
            c.copy->x = x;
            c.copy->y = y;
            // Hidden until pickBook shows it in place of the cover.
            c.copy->isVisible = false;
            auto badge = [&](const char* file, const std::string& name, float w, float h, float bx, float by) {
                auto img = engine::newImageRect(cover.get(), files.path(file, engine::Folder::Resource), w, h);
                img->name = c.cover->name + name;
                img->x = bx;
                img->y = by;
                return img;
            };
            c.notReadyToRead = badge("imgAdd/needToDown.png", "_notReadyToRead", 30, 30, x + 96, y + 94);
            c.del = badge("imgAdd/delete.png", "_delete", 171, 171, x, y);
            c.del->alpha = 0.8f;
            c.done = badge("imgAdd/done.png", "_done", 35, 105, x - 92, y - 57);
        }
    }
    // The group joins the strip after the covers, and so the copies and badges slide with them.
    coverStrip->insert(cover);
}

// Brings the delete button and every badge in line with the files on disk, the read marks and
// delete mode. It is also reachable as hub.ops.check_source, so other code can ask for a refresh
// without knowing the shelf.
void Shelf::check_source() {
    int count = 0;
    for (int b = 1; b <= 40; ++b) count += installed(b) ? 1 : 0;
    auto del = layer("btn_delete"), label = layer("btn_delete_message");
    // With no book installed there is nothing to delete, so the mode is switched off along with
    // its button. This comes before the badge loop, which reads delete_on.
    if (count == 0) {
        if (del) del->isVisible = false;
        if (label) label->isVisible = false;
        shelfState(hub_).delete_on = false;
        deleteLabel("delete_ready");
    } else {
        if (del) del->isVisible = true;
        if (label) label->isVisible = true;
    }
    for (int k = 1; k <= kShelves; ++k) {
        for (int j = 1; j <= 4; ++j) {
            Cover& c = book_map[k - 1][j - 1];
            if (!c.cover) continue;
            // Read marks follow the place on the strip: shelf 3, slot 2 is position 10 and reads
            // read_all[9]. Only the value 1 shows the mark, and a list that is too short counts as
            // unread.
            const int position = 4 * (k - 1) + j;
            c.done->isVisible = position <= static_cast<int>(read_all.size()) && read_all[position - 1] == 1;
            const bool has = installed(bookAt(k, j));
            // At most one of these two badges shows: the download mark on a missing book outside
            // delete mode, the delete mark on an installed book inside it.
            c.notReadyToRead->isVisible = !has && !shelfState(hub_).delete_on;
            c.del->isVisible = has && shelfState(hub_).delete_on;
        }
    }
    say("check_source is activated ::::::::::::::::::::::::::::::::::: check_source_count : " + std::to_string(count));
}

void Shelf::deleteLabel(const char* key) {
    // The cast of a null pointer gives null, so a missing label is skipped. The raw pointer stays
    // usable because the overlay's map still holds the label.
    auto* label = dynamic_cast<engine::Text*>(layer("btn_delete_message").get());
    if (label) label->setText(hub_.overlay.pop_messages[key]);
}

void Shelf::placeStrip() {
    // The strip's x that brings each shelf into view: 0 for shelf 1, -995 for shelf 2, -1990 for
    // shelf 3.
    for (int k = 0; k < kShelves; ++k) shelve_position[k] = -kBookGap * static_cast<float>(k);
    const std::string mask = contentPath(hub_, "imgAdd/covers_mask.png");
    int w = 0, h = 0;
    // The mask needs its size as well as its file. Without either the strip is shown unmasked and
    // a line is printed.
    if (engine::fileExistsOnDisk(mask) && engine::ImageCache::instance().size(mask, w, h)) {
        coverWindow->setMask(mask, static_cast<float>(w), static_cast<float>(h));
        coverWindow->mask->x = 637;
        coverWindow->mask->y = 350;
    } else {
        say("no cover mask " + mask);
    }
    hub_.TBT.ready(*coverStrip);
    // Needs book_room within 1 to kShelves, which the clamp in privateStep ensures.
    coverStrip->x = shelve_position[book_room - 1];
}

// Moves the ornament's pivot to the marker so that it grows from that point. Without both objects
// nothing is done.
void Shelf::ornament() {
    engine::NodePtr orn = object("item_03_03"), marker = object("item_03_03c");
    if (!orn || !marker) return;
    marker->isVisible = false;
    const auto* shape = dynamic_cast<const engine::Shape*>(orn.get());
    if (shape && shape->width > 0 && shape->height > 0) {
        // Anchor and position shift by the same distance, so the picture stays where it was. With
        // a width of 200 and the marker 50 px to the right, anchorX becomes 0.75 and x grows by
        // 50. The anchors are worked out first because they need the old x and y.
        orn->anchorX = 0.5f + (marker->x - orn->x) / shape->width;
        orn->anchorY = 0.5f + (marker->y - orn->y) / shape->height;
        orn->x = marker->x;
        orn->y = marker->y;
    }
    hub_.TBT.ready(*orn);
    orn->xScale = orn->yScale = 0.2f;
    orn->alpha = 0;
    play(hub_, *orn, {{.t = 500, .e = "outExpo"}});
}

void Shelf::build(PageState& state, engine::Group& sceneGroup) {
    settings_ = pageSkeleton::readSettings(hub_);
    makeAreas();
    makeStrip();

    // One list per layer name in the call below; only index 4, textBox, gets members.
    std::vector<std::vector<engine::NodePtr>> lists(6);
    lists[4] = {arrow_left, arrow_right, object("item_04_03"), object("item_04_04"), prevPlates, nextPlates,
                object("item_03_03"), shelfBadges, coverWindow};
    for (const auto& area : cover_btn) lists[4].push_back(area);
    // object() gives null for a missing layout object, and makeLayers should not receive one.
    std::erase(lists[4], nullptr);
    pageSkeleton::makeLayers(state.vars, objects_, sceneGroup,
                             {"emitter", "items", "pageCurl", "ui", "textBox", "box_light"}, std::move(lists),
                             {"emitter", "box_light", "items", "pageCurl", "ui", "textBox"});
    // Holds only the hub, so it does not keep the shelf alive. It also takes back the operation
    // that privateStep installed.
    pageSkeleton::registerClean(hub_, 1, [&hub = hub_] {
        hub.reading.whereFrom = 1;
        hub.ops.check_source = nullptr;
    });
    sceneGroup.name = "sceneGroup_1";
    state.vars.emitters.clear();

    PageState* st = &state;
    // The steps are stored in the page's state. A weak pointer lets the scene group go when its
    // owner drops it, and the steps then do nothing.
    std::weak_ptr<engine::Group> view = std::static_pointer_cast<engine::Group>(sceneGroup.shared_from_this());
    Hub& hub = hub_;
    PageObjects& objects = objects_;
    state.funcs.prepare_common = [&hub, &objects, st, view] {
        if (auto group = view.lock()) pageSkeleton::runFrame(hub, *st, 1, *group, objects);
    };
    std::weak_ptr<Shelf> self = weak_from_this();
    // The reading style is set after the page text step, so it overrides what that step may have
    // left there.
    state.funcs.prepare_private = [&hub, &objects, st, view, self] {
        auto group = view.lock();
        auto shelf = self.lock();
        if (!group || !shelf) return;
        pageSkeleton::runPageText(hub, *st, 1, *group, objects);
        hub.reading.readStyle = ReadStyle::By;
        hub.reading.autoRead_rock = false;
        shelf->privateStep();
    };
    state.funcs.prepare_special = [] {};
    pageSkeleton::runSteps(state.funcs, true, false);
}

// The order matters: the read marks and badges must exist before check_source, and book_room must
// be settled before placeStrip and check_arow.
void Shelf::privateStep() {
    // Starts with 40 zeros. A shorter list in the settings leaves the rest unread, extra entries
    // are ignored, and an entry that is not a number stays 0.
    read_all.assign(40, 0);
    if (settings_.contains("read_all") && settings_["read_all"].is_array())
        for (std::size_t i = 0; i < settings_["read_all"].size() && i < read_all.size(); ++i)
            if (settings_["read_all"][i].is_number()) read_all[i] = settings_["read_all"][i].get<int>();
    book_room = 1;
    // A saved 0 becomes 1 and a saved 14 becomes 10; a missing or non-integer value leaves shelf
    // 1.
    if (settings_.contains("book_first") && settings_["book_first"].is_number_integer())
        book_room = std::clamp(settings_["book_first"].get<int>(), 1, kShelves);

    makeBadges();
    // Handlers kept by the hub and the nodes hold the shelf weakly, so they cannot keep it alive.
    // This needs the Shelf to be owned by a shared_ptr.
    std::weak_ptr<Shelf> self = weak_from_this();
    hub_.ops.check_source = [self] {
        if (auto shelf = self.lock()) shelf->check_source();
    };
    check_source();
    placeStrip();

    for (const auto& [area, way] : {std::pair{arrow_left, "left"}, std::pair{arrow_right, "right"}})
        overlay::onTap(hub_, *area, [self, way = std::string(way)](const engine::TouchEvent&) {
            if (auto shelf = self.lock()) shelf->arrow_move(way);
        });
    check_arow(book_room);

    ornament();
    shelfBadges->alpha = 0;
    play(hub_, *shelfBadges, {{.t = 300, .d = 500, .e = "outQuad"}});
    if (hub_.services.ui) hub_.services.ui->shalve_cover_out();

    // The areas belong to slots, not to books. Each handler looks up the shelf in view at the
    // moment of the touch, so nothing has to be rebound after a slide.
    for (int j = 1; j <= 4; ++j) {
        TapHooks& d = cover_btn[j - 1]->ensureExt<TapHooks>();
        d.touch_began = [self, j](engine::Node&, const engine::TouchEvent&) {
            if (auto shelf = self.lock()) shelf->pickBook(j);
        };
        d.touch_away = [self, j](engine::Node&, const engine::TouchEvent& e) {
            // The distance from where the touch began: negative for a drag to the left, which
            // brings the next shelf.
            if (auto shelf = self.lock()) shelf->dropBook(j, e.x - e.xStart);
        };
        overlay::onTap(hub_, *cover_btn[j - 1], [self, j](const engine::TouchEvent&) {
            if (auto shelf = self.lock()) shelf->findBook(j);
        });
    }
    if (engine::NodePtr del = layer("btn_delete")) {
        overlay::onTap(hub_, *del, [self](const engine::TouchEvent&) {
            if (auto shelf = self.lock()) shelf->cont_delete();
        });
        blink_delete();
    }
    // The menu button and the away button, as the overlay shows them.
    if (hub_.services.ui) hub_.services.ui->showUi();
}

}  // namespace fablorin::codes
