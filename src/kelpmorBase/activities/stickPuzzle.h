// The slide puzzle: a picture cut into N pieces in a row, a column or a
// square grid. make lays the pieces out shuffled (never in the solved
// order); move makes them draggable. A dragged piece takes every slot it
// comes over, and the piece that was there springs into the slot it left.
// A piece at home shows in colour, every other through a sepia filter; when
// all are home the success hook runs and the pieces are locked.
#pragma once
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "kelpmorBase/animation/stepAnimator.h"
#include "kelpmorBase/shell/handOver.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace stickPuzzle {

// Start pose of the pieces: at rest, "right" (200 px right, turned 30
// degrees, transparent), or start values by slot number (from 1 at [0]).
using PrepareSlices = std::variant<std::monostate, std::string, std::vector<AnimatorSet>>;

struct Settings {
    int howManyStick = 0;     // N; a square number for a grid
    std::string stick_way;    // "X" a row, "Y" a column, "XY" a grid
    std::string stick_preFix; // name prefix of the piece pictures
    float stick_width = 0, stick_height = 0;              // piece picture size, px
    float stick_width_first = 0, stick_height_first = 0;  // centre of slot 1
    float stick_ratio = 1;    // display scale; the slot pitch is the size times this
    double stick_speed = 0.7; // share of the remaining distance a piece covers per tick
    PrepareSlices stick_prepareSlices;
    std::string stick_name_front = "slices";
};

// What make works out from the settings: the slot geometry.
struct Geometry {
    int n = 0;
    int side = 1;  // S, the grid side (1 for a row or a column)
    std::string way;
    float pieceW = 0, pieceH = 0;  // picture size
    float pitchX = 0, pitchY = 0;  // size times ratio
    float firstX = 0, firstY = 0;
    float ratio = 1;
    double speed = 0.7;
    engine::Vec2 slotCentre(int k) const;
    int rowOf(int k) const { return way == "XY" ? (k + side - 1) / side : 1; }
    int columnOf(int k) const { return way == "XY" ? (k % side == 0 ? side : k % side) : 1; }
};

struct Hooks {
    std::function<void()> soundOut, bingo, drag_lockAll;
};

struct Puzzle {
    Geometry geometry;
    std::vector<std::shared_ptr<engine::Image>> slices;     // by piece number, piece p at [p - 1]
    std::vector<int> suffle;                                // the start order: slot k at [k - 1] -> piece
    std::vector<std::shared_ptr<engine::Circle>> slices_dot;  // grid markers by slot; empty otherwise
    std::vector<int> slicesBox_new;                         // slot k at [k - 1] -> the piece there now
    Hooks hooks;
    bool speedReset = false;  // the first press after move has reset the speeds

    engine::Image* inSlot(int k) const;
    bool solved() const;
};

// The start order for n pieces: Fisher-Yates, drawn again when it comes out solved.
std::vector<int> shuffle(int n, std::mt19937& random);

// Makes the pieces (outside any group) in shuffled slots, each prepared and
// followed by the animator and idle. inDocuments: the pictures are
// prefix + NN + ".png" in the documents folder, else under "imgAdd/".
std::shared_ptr<Puzzle> make(Hub& hub, flashAniAutoTarget& animator, const Settings& settings, bool inDocuments);

// Makes every piece draggable: the touch listener on each, spring mode,
// the drag hooks and the colours.
void move(const std::shared_ptr<Puzzle>& puzzle, const std::shared_ptr<StepAnimator>& animator,
          const std::function<bool(const engine::TouchEvent&)>& listener, Hooks hooks);

}  // namespace stickPuzzle

}  // namespace fablorin

namespace fablorin {

// A slide puzzle piece.
struct PuzzlePiece final : engine::NodeExtension {
    int boxName = 0;   // the piece's number: its home slot
    int stepName = 0;  // the slot it occupies now
};

}  // namespace fablorin
