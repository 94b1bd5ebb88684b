// The towers game: three towers and four pieces of rising weight, stacked on
// the left tower, the lightest on top. A tap on a tower picks its top piece;
// a tap on another tower moves it there when that tower is empty or its top
// piece is heavier, else the piece hops and falls back; a tap on its own
// tower puts it back. After every move or refusal play stays closed until
// the wait service calls back. The game detects no end.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kelpmorBase/animation/aniData.h"
#include "kelpmorBase/services/NameTable.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace hanoi {

struct Slot {
    float x = 0, y = 0;
    std::shared_ptr<engine::Rect> box;
};

enum class Tower { Left, Middle, Right };
inline constexpr NameTable<Tower, 3> towerNames{
    {{{Tower::Left, "left"}, {Tower::Middle, "middle"}, {Tower::Right, "right"}}}};
inline constexpr std::array<Tower, 3> kTowers{Tower::Left, Tower::Middle, Tower::Right};

struct Layout {
    int howMany = 4;
    std::map<Tower, std::vector<Slot>> frames;  // each tower's slots 1 (top) to 4 at [0..3]
    std::vector<Slot> buttons;                        // the towers' tap areas, left to right
};

struct Game {
    std::map<Tower, std::vector<double>> towers;  // the weights on each tower, in no order
    bool open = true;  // taps are taken
    int picked = 0;    // weight of the picked piece; 0 none
    AniDataPtr aniData;
    std::vector<std::shared_ptr<engine::Node>> pieces;  // lightest first
    std::shared_ptr<engine::Node> firstButton;
    Layout layout;  // the slots the pieces go to
};

// Makes the slot and button rectangles into group.
Layout init(engine::Group& group);

// Starts a game on the four pieces (lightest first, unique names) and the
// three tower buttons (left, middle, right).
std::shared_ptr<Game> cont(Hub& hub, const std::shared_ptr<flashAniAutoTarget>& animator, const Layout& layout,
                           const std::vector<std::shared_ptr<engine::Node>>& pieces,
                           const std::vector<std::shared_ptr<engine::Node>>& buttons);

}  // namespace hanoi

}  // namespace fablorin

namespace fablorin {

// A piece of the towers game.
struct TowerPiece final : engine::NodeExtension {
    int weight = 0;       // 1 lightest to 4
    hanoi::Tower nowPos = hanoi::Tower::Left;  // the tower it was last picked from
};

// A tower button of the towers game.
struct TowerButton final : engine::NodeExtension {
    std::string type;  // "hanoiPlay"
    hanoi::Tower pos = hanoi::Tower::Left;
};

}  // namespace fablorin
