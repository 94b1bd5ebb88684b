/*
 * Turns short sequence descriptions into engine sequences and builds sprites from them, singly, at
 * a numbered place of a list, or as a numbered set. makeSet goes through the list form of make,
 * which goes through the plain one, so the sequence defaults are decided in sequenceOf alone. The
 * running count in the caller's SpriteAll picks the set's name, so the order of makeSet calls
 * decides which name a set gets.
 */
#include "kelpmorBase/page/spriteGet.h"

#include "platform/Log.h"

namespace fablorin::spriteGet {

engine::SpriteSequence sequenceOf(const Sequence& d) {
    engine::SpriteSequence q;
    q.name = d.n;
    q.frames = d.f;
    q.start = d.s.value_or(1);
    // Without c the count follows the frame list: {3, 5, 8} gives 3, and an empty list gives 1.
    q.count = d.c.value_or(d.f.empty() ? 1 : static_cast<int>(d.f.size()));
    q.time = d.t.value_or(0);  // 0: the sprite's own frame pace
    q.loopCount = d.l;
    q.bounce = d.d == "bounce";
    return q;
}

std::shared_ptr<engine::Sprite> make(const engine::SpriteSheet& sheet, const Spec& spec) {
    std::vector<engine::SpriteSequence> sequences;
    for (const Sequence& d : spec.sequences) sequences.push_back(sequenceOf(d));
    auto sprite = engine::newSprite(nullptr, sheet, std::move(sequences));
    if (spec.x) sprite->x = *spec.x;
    if (spec.y) sprite->y = *spec.y;
    if (spec.w) sprite->width = *spec.w;
    if (spec.h) sprite->height = *spec.h;
    return sprite;
}

void make(const engine::SpriteSheet& sheet, std::vector<std::shared_ptr<engine::Sprite>>& holder, int key,
          const Spec& spec) {
    // Keys below 1 are ignored. A key past the end grows the list and the skipped places stay
    // null: key 3 on an empty list leaves two nulls before the sprite.
    if (key < 1) return;
    if (holder.size() < static_cast<std::size_t>(key)) holder.resize(static_cast<std::size_t>(key));
    holder[static_cast<std::size_t>(key) - 1] = make(sheet, spec);
}

void move(engine::Sprite& sprite, const std::string& name) {
    if (!sprite.setSequence(name)) {
        engine::logLine("spriteGet", "no sequence " + name);
        return;
    }
    sprite.play();
}

void makeSet(const engine::SpriteSheet& sheet, SpriteAll& spriteAll, const Spec& spec,
             const std::vector<Position>& positions) {
    const int count = spriteAll.thisSpriteCount + 1;
    if (count > static_cast<int>(spriteAll.names.size())) {
        engine::logLine("spriteGet", "no set name for set " + std::to_string(count));
        return;
    }
    spriteAll.thisSpriteCount = count;
    auto& list = spriteAll.sets[spriteAll.names[static_cast<std::size_t>(count) - 1]];
    // A set that already holds 2 sprites and gets 3 more fills places 3 to 5, placed by
    // positions[2] to positions[4].
    const int m = static_cast<int>(list.size());
    for (int i = m + 1; i <= m + spec.howMany; ++i) {
        make(sheet, list, i, spec);
        engine::Sprite& s = *list[static_cast<std::size_t>(i) - 1];
        SpriteSetItem& d = s.ensureExt<SpriteSetItem>();
        if (static_cast<std::size_t>(i) <= positions.size()) {
            const Position& p = positions[static_cast<std::size_t>(i) - 1];
            s.x = p.x;
            s.y = p.y;
            d.numPosi = p.numPosi;
        } else {
            engine::logLine("spriteGet", "no position for sprite " + std::to_string(i));
        }
    }
    for (int i = m + 1; i <= m + spec.howMany; ++i) {
        const auto& sprite = list[static_cast<std::size_t>(i) - 1];
        SpriteSetItem& d = sprite->ensureExt<SpriteSetItem>();
        d.num = i;
        sprite->name = std::to_string(count) + "_" + std::to_string(i);
        // The function is stored on the sprite itself, so a shared pointer here would form a cycle
        // and keep the sprite alive.
        std::weak_ptr<engine::Sprite> self = sprite;
        d.moves = [self](const std::string& name) {
            if (auto s = self.lock()) move(*s, name);
        };
    }
}

}  // namespace fablorin::spriteGet
