// `spriteGet`: sprites from short sequence descriptions, and numbered sets of
// them in a page's sprite-set list `spriteAll`.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/shell/handOver.h"
#include "platform/Display.h"

namespace fablorin {

namespace spriteGet {

// One sequence in short keys: n name, f sheet frames, s first frame, c frame
// count, t ms of one run, l runs, d direction ("forward" or "bounce").
struct Sequence {
    std::string n;
    std::vector<int> f;
    std::optional<int> s, c;
    std::optional<double> t;
    int l = 1;
    std::string d = "forward";
};

struct Spec {
    std::vector<Sequence> sequences;
    std::optional<float> x, y, w, h;
    int howMany = 0;  // makeSet: sprites to add
};

struct Position {
    float x = 0, y = 0;
    int numPosi = 0;
};

engine::SpriteSequence sequenceOf(const Sequence& d);

// A sprite of the sheet with the sequences, place and size this Spec gives.
std::shared_ptr<engine::Sprite> make(const engine::SpriteSheet& sheet, const Spec& spec);
// The same, stored in holder at place key (from 1).
void make(const engine::SpriteSheet& sheet, std::vector<std::shared_ptr<engine::Sprite>>& holder, int key,
          const Spec& spec);
// Selects the named sequence and plays it.
void move(engine::Sprite& sprite, const std::string& name);
// Builds the next set of spriteAll: howMany sprites appended to the set's
// list, placed by their place in the whole list.
void makeSet(const engine::SpriteSheet& sheet, SpriteAll& spriteAll, const Spec& spec,
             const std::vector<Position>& positions);

}  // namespace spriteGet
}  // namespace fablorin

namespace fablorin {

// A sprite of a set (spriteGet.makeSet).
struct SpriteSetItem final : engine::NodeExtension {
    int num = 0;       // its place in the set's list, from 1
    int numPosi = 0;   // from its position entry
    std::function<void(const std::string& sequence)> moves;  // plays that sequence on this sprite
};

}  // namespace fablorin
