// The home page's shelf: ten shelves of four covers on one strip, one shelf
// in view. shelf.cpp builds it and refreshes its badges; shelfTouch.cpp
// slides it, opens a book by its cover and runs delete mode.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kelpmorBase/shell/handOver.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Display.h"
#include "platform/Records.h"
#include "platform/Timers.h"
#include "platform/audio/Audio.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::codes {

// The home page's delete mode (the run's one record of the shelf).
struct ShelfState : engine::Record {
    bool delete_on = false;
};
ShelfState& shelfState(Hub& hub);

inline constexpr float kBookGap = 995;  // px between two shelves on the strip
inline constexpr int kShelves = 10;

// A cover of the strip with its lift copy and badges.
struct Cover {
    engine::NodePtr cover;
    std::shared_ptr<engine::Image> copy, notReadyToRead, del, done;
    engine::TimerHandle showAgainID;
};

class Shelf : public std::enable_shared_from_this<Shelf> {
public:
    Shelf(Hub& hub, PageObjects& objects) : hub_(hub), objects_(objects) {}

    void build(PageState& state, engine::Group& sceneGroup);
    // The shelf itself, after the page text step.
    void privateStep();
    void check_source();

private:
    // A layout object of the home page, or null with a printed line.
    engine::NodePtr object(const std::string& name);
    // An overlay object, or null without an overlay.
    engine::NodePtr layer(const std::string& name);
    // The book's marker clip is in the documents folder.
    bool installed(int book) const;
    int bookAt(int shelf, int slot) const;

    // ---- build (shelf.cpp) ----
    void makeAreas();
    void makeStrip();
    void makeBadges();
    void placeStrip();
    void ornament();
    void deleteLabel(const char* key);
    // ---- sliding, opening a book, delete mode (shelfTouch.cpp) ----
    void sound(const std::string& name);
    void turn_book(int k);
    void to_book(const std::string& preset, int k);
    void check_arow(int k);
    void arrow_move(const std::string& way);
    void pickBook(int slot);
    void dropBook(int slot, float dx);
    void findBook(int slot);
    void firstShelfLanguages();
    void cont_delete();
    void blink_delete();

    Hub& hub_;
    PageObjects& objects_;
    useJson::Json settings_;
    int book_room = 1;
    std::vector<int> read_all;
    std::array<std::array<Cover, 4>, kShelves> book_map;
    std::array<float, kShelves> shelve_position{};
    std::shared_ptr<engine::Group> coverStrip, coverWindow, shelfBadges, prevPlates, nextPlates, cover;
    std::array<engine::NodePtr, kShelves> badges, plates, plateCopies;
    std::shared_ptr<engine::Rect> arrow_left, arrow_right;
    std::array<std::shared_ptr<engine::Rect>, 4> cover_btn;
    bool windowReady_ = false;
};

}  // namespace fablorin::codes
