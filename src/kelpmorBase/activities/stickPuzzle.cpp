/*
 * Lays out the shuffled pieces of a picture puzzle and handles their dragging. make works out the
 * slot geometry and creates the pieces; move must follow, as it installs the touch hooks. A press
 * notes the grip and limits, each move sets a new spring target and may swap two slots, and a
 * release sends the piece to its slot's centre and tests for success. Who is where is kept twice,
 * as slot to piece in slicesBox_new and as piece to slot in stepName, and the two must change
 * together.
 */
#include "kelpmorBase/activities/stickPuzzle.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "kelpmorBase/animation/flashAniAutoTarget.h"
#include "kelpmorBase/page/commonFuncs_pageHelpers.h"
#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/animation/stepAnimator.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/page/dragHelpers.h"
#include "platform/Log.h"

namespace fablorin::stickPuzzle {

namespace {

constexpr const char* kWho = "stickPuzzle";
constexpr float kEdge = 0.1f;  // a limit of 0 means none: the window stops 0.1 px short
constexpr double kRapidDelay = 10;
constexpr double kDragDelay = 30;

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Gives the touch in the coordinates of the piece's parent, the ones piece.x and piece.y use, so
// the two can be subtracted. A piece without a parent takes the event's coordinates as they are.
engine::Vec2 touchIn(const engine::Node& piece, const engine::TouchEvent& e) {
    if (const engine::Group* parent = piece.parent()) return parent->contentToLocal({e.x, e.y});
    return {e.x, e.y};
}

void recolour(const Puzzle& puzzle) {
    for (const auto& piece : puzzle.slices) {
        const PuzzlePiece& d = piece->ensureExt<PuzzlePiece>();
        piece->filter = d.stepName == d.boxName ? engine::FilterKind::None : engine::FilterKind::Sepia;
        piece->filterIntensity = 1;
    }
}

// The spring goal of a piece: the centre of its slot, on the axis it moves along.
void goHome(const Geometry& g, engine::Node& piece) {
    // In a row or column only the goal along the axis is written; the other keeps its value.
    // Callers must update stepName first, since the goal is read from it.
    StepAnimatorState& d = piece.ensureExt<StepAnimatorState>();
    const engine::Vec2 c = g.slotCentre(piece.ensureExt<PuzzlePiece>().stepName);
    if (g.way != "Y") d.forceX = c.x;
    if (g.way != "X") d.forceY = c.y;
}

// Limits of travel from the piece's rest place at creation: its centre stays
// between the first and last slot centres of its row or column, 0.1 px short.
void setLimits(const Geometry& g, engine::Node& piece) {
    StepAnimatorState& d = piece.ensureExt<StepAnimatorState>();
    const int s = piece.ensureExt<PuzzlePiece>().stepName;
    const TweenBoxState& rest = piece.ensureExt<TweenBoxState>();
    const float fx = rest.firstX.value_or(piece.x), fy = rest.firstY.value_or(piece.y);
    const int across = g.way == "XY" ? g.side : g.n;
    // The two limits add up to the whole run between the end slots. With pitch 100, 4 slots, slot
    // 2 and no shift, low is 100.1 and high 199.9. The shift refers the limits back to the rest
    // place: the same piece now centred in slot 3 has shift -100, so low is 0.1 + 200 - 100, again
    // 100.1.
    auto span = [](float pitch, int slots, int at, float shift, float& low, float& high) {
        low = kEdge + static_cast<float>(at - 1) * pitch + shift;
        high = pitch * static_cast<float>(slots - 1) - low;
    };
    if (g.way == "X") {
        // A row has no vertical travel, but a limit of 0 would leave it unbounded, hence the small
        // value.
        d.topSpace = d.bottomSpace = kEdge;
        span(g.pitchX, across, s, fx - piece.x, d.leftSpace, d.rightSpace);
    } else if (g.way == "Y") {
        d.leftSpace = d.rightSpace = kEdge;
        span(g.pitchY, across, s, fy - piece.y, d.topSpace, d.bottomSpace);
    } else {
        span(g.pitchX, across, g.columnOf(s), fx - piece.x, d.leftSpace, d.rightSpace);
        span(g.pitchY, across, g.rowOf(s), fy - piece.y, d.topSpace, d.bottomSpace);
    }
}

// The slot the dragged piece is over now; its own slot when none.
int slotUnder(const Puzzle& puzzle, const engine::Node& piece, int s) {
    const Geometry& g = puzzle.geometry;
    if (g.way == "XY") {
        // Markers are tried from the last slot down, so a piece touching two of them gets the
        // higher slot number.
        for (int k = g.n; k >= 1; --k)
            if (CF::hitTest(&piece, puzzle.slices_dot[static_cast<std::size_t>(k - 1)].get())) return k;
        return s;
    }
    const engine::Vec2 c = g.slotCentre(s);
    // Rounds the distance from the own slot to whole pitches: at pitch 100, 60 px past the centre
    // of slot 2 gives slot 3, while 40 px still gives 2. The result can fall outside 1 to n, so
    // the caller checks the range.
    const float off = g.way == "X" ? (piece.x - c.x) / g.pitchX : (piece.y - c.y) / g.pitchY;
    return s + static_cast<int>(std::lround(off));
}

void pressed(Puzzle& puzzle, engine::Node& piece, const engine::TouchEvent& e) {
    const Geometry& g = puzzle.geometry;
    // Done once for each call of move, at the first press on whichever piece comes first, and for
    // all pieces together.
    if (!puzzle.speedReset) {
        puzzle.speedReset = true;
        for (const auto& p : puzzle.slices) p->ensureExt<StepAnimatorState>().speed_force = g.speed;
        engine::logLine(kWho, "speedReset is activated");
    }
    piece.toFront();
    DragItemState& dDrag = piece.ensureExt<DragItemState>();
    StepAnimatorState& dAnim = piece.ensureExt<StepAnimatorState>();
    const engine::Vec2 at = touchIn(piece, e);
    // The grip is the piece's place minus the touch, so a press causes no jump: a piece at 300
    // touched at 320 stores -20, and its target stays 300. When the finger reaches 350, the target
    // becomes 330.
    dDrag.forceStartX = piece.x - at.x;
    dDrag.forceStartY = piece.y - at.y;
    dAnim.blockR = dAnim.blockA = dAnim.blockXS = dAnim.blockYS = true;
    // Worked out again at each press, because both the slot and the place of the piece may have
    // changed since the last one.
    setLimits(g, piece);
    dAnim.target_forceX = at.x + dDrag.forceStartX;
    dAnim.target_forceY = at.y + dDrag.forceStartY;
}

void moved(Puzzle& puzzle, StepAnimator* animator, engine::Node& piece, const engine::TouchEvent& e) {
    const Geometry& g = puzzle.geometry;
    StepAnimatorState& dAnim = piece.ensureExt<StepAnimatorState>();
    DragItemState& dDrag = piece.ensureExt<DragItemState>();
    PuzzlePiece& dPiece = piece.ensureExt<PuzzlePiece>();
    const engine::Vec2 at = touchIn(piece, e);
    dAnim.status = AnimatorStatus::Force;
    // Without an animator no new target is set, but the slot check and the colours below still
    // run.
    if (animator) {
        ForceOptions o;
        o.delay = kDragDelay;
        o.speed = g.speed;
        o.x = at.x + dDrag.forceStartX;
        o.y = at.y + dDrag.forceStartY;
        animator->forceCont(piece, e, o);
    }
    const int s = dPiece.stepName;
    // The slot is judged by where the piece itself is, not by where the finger is.
    const int t = slotUnder(puzzle, piece, s);
    if (t != s && t >= 1 && t <= g.n) {
        if (auto sound = puzzle.hooks.soundOut) sound();
        // The piece in slot t must be read before the table is overwritten. If piece 5 goes from
        // slot 2 to slot 3, held by piece 1, then piece 1 gets slot 2 and a goal there, and piece
        // 5 gets slot 3. A jump over several slots swaps only the two ends; the pieces between
        // stay put.
        const int q = puzzle.slicesBox_new[static_cast<std::size_t>(t - 1)];
        engine::Node& other = *puzzle.slices[static_cast<std::size_t>(q - 1)];
        other.ensureExt<PuzzlePiece>().stepName = s;
        goHome(g, other);
        puzzle.slicesBox_new[static_cast<std::size_t>(s - 1)] = q;
        puzzle.slicesBox_new[static_cast<std::size_t>(t - 1)] = dPiece.boxName;
        dPiece.stepName = t;
    }
    recolour(puzzle);
}

void released(Puzzle& puzzle, engine::Node& piece) {
    StepAnimatorState& d = piece.ensureExt<StepAnimatorState>();
    d.speed_force = puzzle.geometry.speed;
    // During the drag the target followed the finger; now it becomes the centre of the slot the
    // piece holds, which may differ from the one it was picked up in.
    goHome(puzzle.geometry, piece);
    // Success depends on the slot numbers, not on positions, so the hooks can run while pieces are
    // still springing into place.
    if (!puzzle.solved()) return;
    engine::logLine(kWho, "bingo! you made it");
    Hooks hooks = puzzle.hooks;  // a hook may replace the puzzle's own
    if (hooks.bingo) hooks.bingo();
    if (hooks.drag_lockAll) hooks.drag_lockAll();
}

}  // namespace

// Slots count from 1, row by row in a grid: with side 3, slot 6 is column 3 of row 2, so its
// centre is two pitches right of and one below the first. k is not checked against n.
engine::Vec2 Geometry::slotCentre(int k) const {
    if (way == "X") return {firstX + pitchX * static_cast<float>(k - 1), firstY};
    if (way == "Y") return {firstX, firstY + pitchY * static_cast<float>(k - 1)};
    return {firstX + pitchX * static_cast<float>(columnOf(k) - 1), firstY + pitchY * static_cast<float>(rowOf(k) - 1)};
}

// Goes from slot to piece number to picture, both counted from 1, and gives null when either is
// out of range. The puzzle keeps ownership of the picture.
engine::Image* Puzzle::inSlot(int k) const {
    if (k < 1 || k > static_cast<int>(slicesBox_new.size())) return nullptr;
    const int p = slicesBox_new[static_cast<std::size_t>(k - 1)];
    return p >= 1 && p <= static_cast<int>(slices.size()) ? slices[static_cast<std::size_t>(p - 1)].get() : nullptr;
}

// A piece without PuzzlePiece data counts as not home, and a puzzle with no pieces counts as
// solved.
bool Puzzle::solved() const {
    return std::all_of(slices.begin(), slices.end(), [](const auto& piece) {
        const PuzzlePiece* d = piece->template ext<PuzzlePiece>();
        return d && d->stepName == d->boxName;
    });
}

std::vector<int> shuffle(int n, std::mt19937& random) {
    std::vector<int> order(static_cast<std::size_t>(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 1);
    // Leaving here also keeps the loop below from running forever, since with fewer than two
    // pieces each draw equals the solved order.
    if (n < 2) return order;  // one piece has only the solved order
    const std::vector<int> solved = order;
    do {
        for (int i = n; i >= 2; --i) {
            // The range includes i itself, so a piece may stay where it is; leaving it out would
            // make some orders impossible.
            std::uniform_int_distribution<int> pick(1, i);
            std::swap(order[static_cast<std::size_t>(i - 1)], order[static_cast<std::size_t>(pick(random) - 1)]);
        }
    } while (order == solved);
    return order;
}

std::shared_ptr<Puzzle> make(Hub& hub, flashAniAutoTarget& animator, const Settings& s, bool inDocuments) {
    auto puzzle = std::make_shared<Puzzle>();
    Geometry& g = puzzle->geometry;
    g.n = std::max(s.howManyStick, 0);
    g.way = s.stick_way;
    // Rounds to the nearest side: 9 pieces give 3, and 10 also give 3 but are reported in the log.
    // The minimum of 1 keeps the row and column sums from dividing by zero when there are no
    // pieces.
    g.side = g.way == "XY" ? std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(g.n))))) : 1;
    if (g.way == "XY" && g.side * g.side != g.n)
        engine::logLine(kWho, "a grid of " + std::to_string(g.n) + " pieces is not square");
    g.pieceW = s.stick_width, g.pieceH = s.stick_height;
    g.ratio = s.stick_ratio;
    g.pitchX = s.stick_width * s.stick_ratio, g.pitchY = s.stick_height * s.stick_ratio;
    g.firstX = s.stick_width_first, g.firstY = s.stick_height_first;
    g.speed = s.stick_speed;

    puzzle->suffle = shuffle(g.n, hub.randomSource);
    // Sized beforehand because the loop runs by slot but files each picture under its piece
    // number, so entries are filled out of order.
    puzzle->slices.resize(static_cast<std::size_t>(g.n));
    puzzle->slicesBox_new.resize(static_cast<std::size_t>(g.n));
    for (int k = 1; k <= g.n; ++k) {
        const int p = puzzle->suffle[static_cast<std::size_t>(k - 1)];
        // The picture follows the piece number, not the slot: piece 7 with prefix "a" loads
        // "a07.png", wherever it starts.
        const std::string file = (inDocuments ? "" : "imgAdd/") + s.stick_preFix + twoDigits(p) + ".png";
        auto piece = engine::newImageRect(nullptr, contentPath(hub, file), s.stick_width, s.stick_height);
        const engine::Vec2 c = g.slotCentre(k);
        piece->x = c.x, piece->y = c.y;
        if (g.way == "XY") {
            auto dot = engine::newCircle(nullptr, c.x, c.y, s.stick_width / 4);
            dot->setFillColor(0.1f, 0.1f, 0.1f, 1);
            dot->isVisible = false;
            dot->name = s.stick_name_front + "_dot_" + std::to_string(k);
            // Added in slot order, which the lookup by slot number in slotUnder relies on.
            puzzle->slices_dot.push_back(dot);
        }
        // The picture is created at its unscaled size and scaled here, so it covers exactly one
        // slot pitch.
        piece->xScale = piece->yScale = s.stick_ratio;
        piece->name = s.stick_name_front + "_" + std::to_string(p);
        puzzle->slicesBox_new[static_cast<std::size_t>(k - 1)] = p;

        AnimatorInit options;
        // No start pose is set for a string other than "right", or for slots beyond the end of the
        // list.
        if (const auto* pose = std::get_if<std::string>(&s.stick_prepareSlices); pose && *pose == "right") {
            options.set = AnimatorSet{};
            options.set->x = 200, options.set->r = 30, options.set->a = 0;
        } else if (const auto* list = std::get_if<std::vector<AnimatorSet>>(&s.stick_prepareSlices);
                   list && static_cast<std::size_t>(k) <= list->size()) {
            options.set = (*list)[static_cast<std::size_t>(k - 1)];
        }
        animator.init(*piece, options);
        PuzzlePiece& dPiece = piece->ensureExt<PuzzlePiece>();
        StepAnimatorState& dAnim = piece->ensureExt<StepAnimatorState>();
        dPiece.boxName = p;
        dPiece.stepName = k;
        animator.follow(*piece);
        dAnim.forceXS = dAnim.forceYS = s.stick_ratio;
        dAnim.speed_force = g.speed;
        puzzle->slices[static_cast<std::size_t>(p - 1)] = piece;
        // Every piece starts in sepia, also one laid out at home: `move` recolours them.
        piece->filter = engine::FilterKind::Sepia;
        piece->filterIntensity = 1;
    }
    return puzzle;
}

void move(const std::shared_ptr<Puzzle>& puzzle, const std::shared_ptr<StepAnimator>& animator,
          const std::function<bool(const engine::TouchEvent&)>& listener, Hooks hooks) {
    puzzle->hooks = std::move(hooks);
    puzzle->speedReset = false;
    // The puzzle owns the pieces and the pieces hold these functions, so a strong pointer here
    // would form a cycle and nothing would be freed. The caller must therefore keep the puzzle and
    // the animator alive; once the puzzle is gone, the hooks do nothing.
    std::weak_ptr<Puzzle> weak = puzzle;
    std::weak_ptr<StepAnimator> weakAnimator = animator;
    for (const auto& piece : puzzle->slices) {
        AniTouchState& dTouch = piece->ensureExt<AniTouchState>();
        StepAnimatorState& dAnim = piece->ensureExt<StepAnimatorState>();
        dTouch.rapidDelay = kRapidDelay;
        dTouch.touchAvail = true;
        dTouch.forceBegan = [weak](engine::Node& self, const engine::TouchEvent& e) {
            if (auto p = weak.lock()) pressed(*p, self, e);
        };
        dTouch.forceMove = [weak, weakAnimator](engine::Node& self, const engine::TouchEvent& e) {
            if (auto p = weak.lock()) moved(*p, weakAnimator.lock().get(), self, e);
        };
        dTouch.forceEnd = [weak](engine::Node& self, const engine::TouchEvent&) {
            if (auto p = weak.lock()) released(*p, self);
        };
        dAnim.status = AnimatorStatus::Force;
    }
    recolour(*puzzle);
    // Listeners are added in a second pass, so every piece has its hooks and colour before the
    // first touch can arrive.
    for (const auto& piece : puzzle->slices) {
        AniTouchState& d = piece->ensureExt<AniTouchState>();
        d.beganAni = SelfFn{};
        d.endedAni = SelfFn{};
        piece->addTouchListener(listener);
    }
}

}  // namespace fablorin::stickPuzzle
