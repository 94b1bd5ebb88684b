// The card matching game's state, kept in the host page's handOver[N]
// (vars.cardGame): the host's objects, the four cards, the counts and the
// step tables of the game, its counters and its gallery.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/animation/aniData.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;
class flashAniAutoTarget;

namespace cards {

// Plays effect sound n, after delay ms when one is given.
using MakeSound = std::function<void(int sound, std::optional<double> delay)>;
// A uniformly random whole number from 0 to n - 1.
using Random = std::function<int(int n)>;

// A direction light and the marker it scales about.
struct Light {
    std::shared_ptr<engine::Node> light, c;
};

// The host's objects. Indexes are from 1 as the game counts them: [0] unused.
struct Objects {
    std::array<std::shared_ptr<engine::Sprite>, 5> sprites;   // the four cards
    std::array<std::shared_ptr<engine::Sprite>, 9> spritesC;  // 1, 2 boxes; 3-5 left counter; 6-8 right (units first)
    std::array<std::shared_ptr<engine::Node>, 9> spritesS;    // small found pictures by picture number
    std::vector<std::array<Light, 5>> lights;                 // lights[i - 1][j]: card i, direction j
    std::shared_ptr<engine::Node> emitter, emitter_2;         // particle emitters
};

// The four cards in the order of their num, and the pair state.
struct AllCards {
    std::array<std::shared_ptr<engine::Sprite>, 5> cards;  // [1..4]
    int chooseBox = 0, chooseBox_before = 0, chooseBox_after = 0;
    std::array<int, 9> answerMark{};  // [1..8]
    bool moving = false;
};

// Made with std::make_shared: the game's hooks hold it weakly.
struct CardGame : std::enable_shared_from_this<CardGame> {
    Objects objects;
    AllCards allCards;
    int answerGet = 0;
    int counter = 0;      // the move count
    bool replay = false;  // false: the leader call prepares counters and gallery
    AniDataPtr bigAni, record_left, record_right, lightAni, smallAni;
    std::array<std::string, 9> pendingFace;  // of spritesC[3..8]: the face its next flip shows
    std::string gameName = "cards";          // the settings key of the best record
    std::shared_ptr<flashAniAutoTarget> animator;
    MakeSound makeSound;
    Random random;
};

}  // namespace cards
}  // namespace fablorin
