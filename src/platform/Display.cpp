/*
 * Builds and maintains the tree of things on screen: groups, shapes, text, sprites and emitters,
 * with their geometry, listeners and animation. A group owns its children through shared pointers,
 * and each child points back through a plain parent_, which insert, detach and the group's
 * destructor keep in step. Positions are worked out on demand by multiplying transforms up the
 * parent chain. Removal marks a whole subtree dead, which event dispatch and visibility respect.
 * At the end, one walk over the tree lists everything that affects the picture, either hashed or
 * compared with the previous list, to tell whether a frame would look different.
 */
#include "platform/Display.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/ImageCache.h"
#include "platform/Log.h"
#include "platform/Particles.h"

namespace engine {
namespace {
std::atomic<std::uint64_t> g_nextNodeId{1};
// Touch and tap listeners draw from one counter, so an id names a single listener and
// removeListener needs no kind.
std::atomic<std::uint64_t> g_nextListenerId{1};

// Needs at least one point, since p[0] is read first; callers with a list check that it is not
// empty.
Bounds boundsOfPoints(const Vec2* p, int n) {
    Bounds b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i) {
        b.xMin = std::min(b.xMin, p[i].x);
        b.yMin = std::min(b.yMin, p[i].y);
        b.xMax = std::max(b.xMax, p[i].x);
        b.yMax = std::max(b.yMax, p[i].y);
    }
    return b;
}
}  // namespace

const char* nodeKindName(NodeKind k) {
    switch (k) {
        case NodeKind::Group: return "group";
        case NodeKind::Container: return "container";
        case NodeKind::Image: return "image";
        case NodeKind::Rect: return "rect";
        case NodeKind::Circle: return "circle";
        case NodeKind::Line: return "line";
        case NodeKind::Text: return "text";
        case NodeKind::Sprite: return "sprite";
        case NodeKind::Particles: return "emitter";
    }
    return "?";
}

const char* touchPhaseName(TouchEvent::Phase p) {
    switch (p) {
        case TouchEvent::Phase::Began: return "began";
        case TouchEvent::Phase::Moved: return "moved";
        case TouchEvent::Phase::Ended: return "ended";
        case TouchEvent::Phase::Cancelled: return "cancelled";
    }
    return "?";
}

// ---- Node ----

namespace {
// Counts existing sprites and emitters, raised and lowered in Node's constructor and destructor.
// One that is off the stage but still held somewhere counts too.
std::atomic<int> g_steppingAlive{0};
bool steps(NodeKind k) { return k == NodeKind::Sprite || k == NodeKind::Particles; }
}  // namespace

Node::Node(NodeKind kind) : kind_(kind), id_(g_nextNodeId++) {
    if (steps(kind)) ++g_steppingAlive;
}
Node::~Node() {
    if (steps(kind_)) --g_steppingAlive;
}
// Relaxed is enough: the number is read on its own and orders no other memory.
int Node::steppingAlive() { return g_steppingAlive.load(std::memory_order_relaxed); }

Bounds Node::localBox() const { return {}; }

Affine Node::localTransform() const {
    // The rightmost factor acts first: a point is shifted by the pivot, scaled, rotated, then
    // moved to x, y. For a group at x 100 with pivot 50 and xScale 2, local 60 becomes (60 - 50) *
    // 2 + 100 = 120, and the pivot itself lands on 100.
    const Affine m = Affine::translate(x, y) * Affine::rotateDegrees(rotation) * Affine::scale(xScale, yScale);
    if (!isGroup()) return m;
    const Vec2 p = static_cast<const Group*>(this)->pivot;
    return (p.x == 0 && p.y == 0) ? m : m * Affine::translate(-p.x, -p.y);
}

Affine Node::stageTransform() const {
    Affine m = localTransform();
    // Each ancestor goes on the left, so it acts after everything below it.
    for (const Group* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
    return m;
}

Bounds Node::contentBounds() const {
    const Bounds lb = localBox();
    Vec2 q[4] = {{lb.xMin, lb.yMin}, {lb.xMin, lb.yMax}, {lb.xMax, lb.yMax}, {lb.xMax, lb.yMin}};
    if (const auto* s = dynamic_cast<const Shape*>(this)) s->quad(q);  // corner offsets count
    const Affine m = stageTransform();
    // All four corners are needed, because under rotation any of them can be the outermost: a 10
    // by 10 square turned 45 degrees is about 14.1 wide.
    for (auto& p : q) p = m.apply(p);
    return boundsOfPoints(q, 4);
}

// One hidden or dead ancestor is enough to hide the node. Alpha is not looked at, nor whether the
// chain ends at the stage: a live, visible node without a parent counts as visible.
bool Node::visibleInTree() const {
    if (!alive_ || !isVisible) return false;
    for (const Group* p = parent_; p; p = p->parent_)
        if (!p->isVisible || !p->alive_) return false;
    return true;
}

// Dropping the listeners also releases whatever their closures hold. Children stay attached to
// their dead group, and insert does not make a dead node alive again.
void Node::markDead() {
    alive_ = false;
    touchListeners_.clear();
    tapListeners_.clear();
    if (auto* g = dynamic_cast<Group*>(this))
        for (auto& c : g->children_) c->markDead();
}

void Node::removeSelf() {
    if (parent_) {
        // Keep ourselves alive while the parent lets go.
        NodePtr keep = shared_from_this();
        parent_->detach(this);
    }
    if (alive_) markDead();
}

void Node::toFront() {
    if (!parent_) return;
    Group* p = parent_;
    // detach hands back the reference that keeps the node alive until it is inserted again. The
    // node is not marked dead, so it keeps its listeners.
    NodePtr self = p->detach(this);
    if (self) p->insert(self);
}

void Node::toBack() {
    if (!parent_) return;
    Group* p = parent_;
    NodePtr self = p->detach(this);
    if (self) p->insert(0, self);
}

ListenerId Node::addTouchListener(TouchListener l) {
    const ListenerId id = g_nextListenerId++;
    touchListeners_.push_back({id, std::move(l)});
    return id;
}

ListenerId Node::addTapListener(TapListener l) {
    const ListenerId id = g_nextListenerId++;
    tapListeners_.push_back({id, std::move(l)});
    return id;
}

void Node::removeListener(ListenerId id) {
    std::erase_if(touchListeners_, [id](const auto& e) { return e.id == id; });
    std::erase_if(tapListeners_, [id](const auto& e) { return e.id == id; });
}

void Node::removeAllListeners() {
    touchListeners_.clear();
    tapListeners_.clear();
}

template <class Event, class Entries>
bool Node::dispatchTo(const Entries& entries, const Event& e) {
    // Copy: a listener may add or remove listeners, or remove this node.
    auto listeners = entries;
    // A listener may drop the last outside reference to this node, and alive_ is still read after
    // it returns.
    NodePtr keep = shared_from_this();
    for (auto& l : listeners) {
        // A node removed by one of its own listeners counts as having handled the event, and the
        // listeners left in the copy are not called.
        if (!alive_) return true;
        // The first listener to return true takes the event; later ones do not see it.
        if (l.fn(e)) return true;
    }
    return false;
}

bool Node::dispatchTouch(const TouchEvent& e) { return dispatchTo(touchListeners_, e); }
bool Node::dispatchTap(const TapEvent& e) { return dispatchTo(tapListeners_, e); }

// ---- Group ----

Group::~Group() {
    // Children held elsewhere outlive the group and must not keep a pointer to it.
    for (auto& c : children_) c->parent_ = nullptr;
}

void Group::insert(const NodePtr& child) { insert(children_.size(), child); }

void Group::insert(std::size_t index, const NodePtr& child) {
    if (!child || child.get() == this) return;
    // child may refer to an entry of the very children_ list that detach erases from, so a
    // reference of our own is taken first.
    NodePtr keep = child;
    if (child->parent_) child->parent_->detach(child.get());
    // Clamped after the detach, since moving a child within its own group shortens the list:
    // inserting A at 3 into A, B, C leaves B, C, clamps to 2 and gives B, C, A.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->parent_ = this;
}

// Only unlinks: the node stays alive and its ownership passes to the caller. Returns null if child
// is not a direct child.
NodePtr Group::detach(Node* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            NodePtr out = *it;
            children_.erase(it);
            out->parent_ = nullptr;
            return out;
        }
    }
    return nullptr;
}

// Direct children are tried before any nested group, so a nearer match wins over a deeper one in
// an earlier sibling. Among equals the first in child order is returned.
NodePtr Group::findByName(const std::string& n, bool deep) const {
    for (const auto& c : children_)
        if (c->name == n) return c;
    if (deep) {
        for (const auto& c : children_)
            if (auto* g = dynamic_cast<Group*>(c.get()))
                if (auto found = g->findByName(n, true)) return found;
    }
    return nullptr;
}

std::size_t Group::indexOf(const Node* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    // The number of children means "not found", so callers must check before using it as an index.
    return children_.size();
}

Bounds Group::localBox() const {
    // A container's size is its clip box, whatever its children cover.
    if (kind() == NodeKind::Container) return static_cast<const Container*>(this)->clipBox();
    bool any = false;
    Bounds b;
    for (const auto& c : children_) {
        if (!c->isVisible) continue;
        Bounds cb = c->localBox();
        // A group without children covers nothing; counting it would stretch the box to wherever
        // it happens to stand.
        if (c->isGroup() && cb.empty() && static_cast<Group*>(c.get())->numChildren() == 0) continue;
        const Affine m = c->localTransform();
        Vec2 q[4] = {{cb.xMin, cb.yMin}, {cb.xMin, cb.yMax}, {cb.xMax, cb.yMax}, {cb.xMax, cb.yMin}};
        if (const auto* s = dynamic_cast<const Shape*>(c.get())) s->quad(q);
        // Into this group's coordinates. A nested group contributes the corners of its upright
        // box, so if it is rotated the result can be larger than what is drawn.
        for (auto& p : q) p = m.apply(p);
        Bounds pb = boundsOfPoints(q, 4);
        if (!any) {
            b = pb;
            any = true;
        } else {
            b.xMin = std::min(b.xMin, pb.xMin);
            b.yMin = std::min(b.yMin, pb.yMin);
            b.xMax = std::max(b.xMax, pb.xMax);
            b.yMax = std::max(b.yMax, pb.yMax);
        }
    }
    return b;
}

void Group::setMask(const std::string& imagePath, float width, float height) {
    ImageCache& cache = ImageCache::instance();
    // If either side is missing, both are taken from the picture. The size is asked for under the
    // plain name; only the stored path is the variant.
    if (int w = 0, h = 0; (width <= 0 || height <= 0) && cache.size(imagePath, w, h)) {
        width = static_cast<float>(w);
        height = static_cast<float>(h);
    }
    // Starts from a fresh Mask, so offset and scale set on an earlier mask are not carried over.
    Mask m;
    m.path = cache.variant(imagePath);
    m.width = width;
    m.height = height;
    mask = m;
}

// ---- Shapes ----

Bounds Shape::localBox() const {
    // The anchor says which fraction of the size lies before the origin: width 100 with anchorX
    // 0.5 spans -50 to 50, with anchorX 0 it spans 0 to 100.
    return {-width * anchorX, -height * anchorY, width * (1 - anchorX), height * (1 - anchorY)};
}

// The order is top left, bottom left, bottom right, top right, each moved by its own path offset.
// localBox is virtual, so text uses its measured size here.
void Shape::quad(Vec2 out[4]) const {
    const Bounds b = localBox();
    out[0] = {b.xMin + path.x1, b.yMin + path.y1};
    out[1] = {b.xMin + path.x2, b.yMax + path.y2};
    out[2] = {b.xMax + path.x3, b.yMax + path.y3};
    out[3] = {b.xMax + path.x4, b.yMin + path.y4};
}

Bounds Line::localBox() const {
    if (points.empty()) return {};
    Bounds b = boundsOfPoints(points.data(), static_cast<int>(points.size()));
    // The stroke is centred on the points, so half of its width lies outside them on each side.
    const float h = strokeWidth / 2;
    return {b.xMin - h, b.yMin - h, b.xMax + h, b.yMax + h};
}

void Text::setText(std::string t) {
    // Setting the same text again keeps the measurement.
    if (t == text_) return;
    text_ = std::move(t);
    invalidate();
}

void Text::ensureMeasured() const {
    // Measured on first need and kept until invalidate(). Only setText calls that by itself; after
    // assigning font, size or wrap width directly, invalidate() has to be called, as newText does.
    if (!measured_) measured_ = measureText(*this);
}

float Text::measuredWidth() const {
    ensureMeasured();
    return measured_->x;
}

float Text::measuredHeight() const {
    ensureMeasured();
    return measured_->y;
}

Bounds Text::localBox() const {
    const float w = measuredWidth(), h = measuredHeight();
    return {-w * anchorX, -h * anchorY, w * (1 - anchorX), h * (1 - anchorY)};
}

// ---- Sprite ----

namespace {
SpriteSequence normalised(SpriteSequence s) {
    // An explicit frame list overrides the count given with it.
    if (!s.frames.empty()) s.count = static_cast<int>(s.frames.size());
    return s;
}
}  // namespace

Sprite::Sprite(SpriteSheet sheet, std::vector<SpriteSequence> sequences)
    : Shape(NodeKind::Sprite), sheet_(std::move(sheet)), sequences_(std::move(sequences)) {
    width = static_cast<float>(sheet_.frameWidth);
    height = static_cast<float>(sheet_.frameHeight);
    // Guarantees at least one sequence, so front() below is valid.
    if (sequences_.empty()) sequences_.push_back({"default", 1, std::max(1, sheet_.frameCount), 1000, 0});
    for (auto& s : sequences_) s = normalised(std::move(s));
    current_ = sequences_.front();
}

// Rewinds and stops, so play() has to follow. An unknown name returns false and leaves the running
// sequence alone.
bool Sprite::setSequence(const std::string& n) {
    for (const auto& s : sequences_) {
        if (s.name == n) {
            current_ = s;
            frame_ = 1;
            step_ = 0;
            loopsDone_ = 0;
            elapsed_ = 0;
            playing_ = false;
            return true;
        }
    }
    return false;
}

void Sprite::play() {
    // Sent on each start from a stopped state, after a pause too, but not when already playing.
    if (!playing_ && onSpriteEvent) onSpriteEvent("began");
    playing_ = true;
}

void Sprite::pause() { playing_ = false; }

void Sprite::setFrame(int f) {
    // Frames count from 1 and steps from 0. The value is clamped to the sequence, and the frame
    // set gets its full time.
    frame_ = std::clamp(f, 1, std::max(1, current_.count));
    step_ = frame_ - 1;
    elapsed_ = 0;
}

void Sprite::update(double dtMs) {
    if (!playing_ || current_.count <= 0) return;
    const int count = current_.count;
    // Bouncing runs up and back without showing the last frame twice: 4 frames give 7 steps, shown
    // as 1 2 3 4 3 2 1.
    const int runLength = current_.bounce && count > 1 ? 2 * count - 1 : count;
    // time covers one pass of count frames, so a bouncing run of 4 frames lasts 7/4 of it. Without
    // a time it runs at 30 frames a second.
    const double perFrame = current_.time > 0 ? current_.time / count : 1000.0 / 30.0;
    elapsed_ += dtMs;
    // A long dt takes several steps, each with its own event, and the remainder is carried over:
    // at 100 ms a frame, 250 ms make two steps and leave 50. playing_ is tested each time because
    // a handler may pause.
    while (playing_ && elapsed_ >= perFrame) {
        elapsed_ -= perFrame;
        if (step_ + 1 < runLength) {
            ++step_;
            // On the way back the frame falls as the step rises: with 4 frames, step 4 shows 3 and
            // step 6 shows 1.
            frame_ = step_ < count ? step_ + 1 : 2 * count - 1 - step_;
            if (onSpriteEvent) onSpriteEvent("next");
        } else {
            ++loopsDone_;
            // A loopCount of 0 repeats without end.
            if (current_.loopCount > 0 && loopsDone_ >= current_.loopCount) {
                // Cleared before the event, so a play() called by the handler is not undone.
                playing_ = false;
                if (onSpriteEvent) onSpriteEvent("ended");
            } else {
                step_ = 0;
                frame_ = 1;
                if (onSpriteEvent) onSpriteEvent("loop");
            }
        }
    }
}

// ---- Factories ----

std::shared_ptr<Group> newGroup(Group* parent) {
    auto g = std::make_shared<Group>();
    if (parent) parent->insert(g);
    return g;
}

std::shared_ptr<Container> newContainer(Group* parent, float w, float h) {
    auto c = std::make_shared<Container>(w, h);
    if (parent) parent->insert(c);
    return c;
}

std::shared_ptr<Rect> newRect(Group* parent, float x, float y, float w, float h) {
    auto r = std::make_shared<Rect>(w, h);
    r->x = x;
    r->y = y;
    if (parent) parent->insert(r);
    return r;
}

std::shared_ptr<Rect> newRoundedRect(Group* parent, float x, float y, float w, float h, float radius) {
    auto r = newRect(parent, x, y, w, h);
    r->cornerRadius = radius;
    return r;
}

std::shared_ptr<Circle> newCircle(Group* parent, float x, float y, float radius) {
    auto c = std::make_shared<Circle>(radius);
    c->x = x;
    c->y = y;
    if (parent) parent->insert(c);
    return c;
}

std::shared_ptr<Line> newLine(Group* parent, std::vector<Vec2> points, float width, Color color) {
    auto l = std::make_shared<Line>();
    l->points = std::move(points);
    l->strokeWidth = width;
    l->stroke = Fill::solid(color);
    l->fill = Fill::none();
    if (parent) parent->insert(l);
    return l;
}

// Returns a node even when the picture cannot be used; it is then marked missing. The header is
// checked against a limit derived from the shown size before load is asked for, so an oversized
// picture is refused without decoding its pixels.
std::shared_ptr<Image> newImageRect(Group* parent, const std::string& plainFile, float w, float h) {
    auto img = std::make_shared<Image>();
    ImageCache& cache = ImageCache::instance();
    const std::string file = cache.variant(plainFile);
    img->file = file;
    PictureSize own;
    if (!fileExistsOnDisk(file)) {
        img->missing = true;
        logLine("image", "missing " + file);
    } else if (auto head = cache.header(file); !head) {
        img->missing = true;  // refused, with its line
    } else if (const PictureLimit limit = PictureLimit::forShownSize(w, h); !limit.allows(head.value())) {
        img->missing = true;
        logLine("image", "refused " + file + ": " + describe(head.value()) + " pixels, beyond " +
                             describe({limit.width, limit.height}));
    } else {
        own = head.value();
        cache.load(file, limit);  // decoded on a worker while the scene is built
    }
    // If either side is not positive, both come from the file. A missing picture has no size to
    // offer, so negative sides just become 0.
    if (w <= 0 || h <= 0) {
        if (!img->missing) {
            w = static_cast<float>(own.width);
            h = static_cast<float>(own.height);
        } else {
            w = std::max(w, 0.0f);
            h = std::max(h, 0.0f);
        }
    }
    img->width = w;
    img->height = h;
    if (parent) parent->insert(img);
    return img;
}

std::shared_ptr<Text> newText(Group* parent, const std::string& text, float x, float y, float wrapWidth,
                              const std::string& fontFile, float fontSize, Text::Align align) {
    auto t = std::make_shared<Text>();
    t->setText(text);
    t->x = x;
    t->y = y;
    t->wrapWidth = wrapWidth;
    t->fontFile = fontFile;
    t->fontSize = fontSize;
    t->align = align;
    // The fields set after setText also affect the measured size.
    t->invalidate();
    if (parent) parent->insert(t);
    return t;
}

std::shared_ptr<Sprite> newSprite(Group* parent, SpriteSheet sheet, std::vector<SpriteSequence> sequences) {
    ImageCache& cache = ImageCache::instance();
    // Measured under the name given; the variant replaces it only once the grid is worked out.
    if (int iw = 0, ih = 0; (sheet.width <= 0 || sheet.height <= 0) && cache.size(sheet.file, iw, ih)) {
        sheet.width = iw;
        sheet.height = ih;
    }
    if (sheet.frameCount <= 0 || sheet.columns <= 0) {
        if (sheet.width > 0 && sheet.height > 0 && sheet.frameWidth > 0 && sheet.frameHeight > 0) {
            if (sheet.columns <= 0) sheet.columns = std::max(1, sheet.width / sheet.frameWidth);
            // Whole rows times columns: a 1024 by 512 sheet of 128 by 128 frames has 8 columns and
            // 32 frames. A sheet smaller than one frame still counts as one row.
            if (sheet.frameCount <= 0) sheet.frameCount = sheet.columns * std::max(1, sheet.height / sheet.frameHeight);
        } else {
            if (!fileExistsOnDisk(sheet.file)) logLine("image", "missing " + sheet.file);
            // Without usable sizes the grid cannot be worked out, so missing values become one
            // column and one frame.
            if (sheet.columns <= 0) sheet.columns = 1;
            if (sheet.frameCount <= 0) sheet.frameCount = 1;
        }
    }
    sheet.file = cache.variant(sheet.file);
    auto s = std::make_shared<Sprite>(std::move(sheet), std::move(sequences));
    if (parent) parent->insert(s);
    return s;
}

namespace {

// The facts drawing shows of a subtree, handed to Sink as words and strings in a fixed order.
template <class Sink>
class ShownFacts : public Sink {
public:
    using Sink::Sink;
    void add(std::uint64_t v) { this->word(v); }
    void add(float v) {
        std::uint32_t bits;
        // Compared by bits, not by value: a NaN equals itself and does not report a change each
        // frame, while 0 and -0 differ, which costs at most one needless redraw.
        std::memcpy(&bits, &v, sizeof bits);
        this->word(bits);
    }
    void add(const std::string& s) { this->text(s); }
    void add(const Color& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(const Fill& f) {
        // Two small enums share a word, the kind in the low eight bits and the direction above
        // them. Colours the fill does not use are left out, so changing them is no change.
        add(static_cast<std::uint64_t>(f.kind) | static_cast<std::uint64_t>(f.direction) << 8);
        if (f.kind == Fill::Kind::None) return;
        add(f.color);
        if (f.kind == Fill::Kind::Gradient) add(f.color2);
    }

    void node(const Node& n) {
        // Only what is drawn counts, not which node draws it; a node reached from a root is
        // alive (removal detaches it). These fields share a cache line, the first one read.
        if (!n.isVisible || n.alpha <= 0) {
            // One word stands for the whole hidden subtree, so nothing that moves inside it counts
            // as a change.
            add(std::uint64_t{0xDEAD});
            return;
        }
        add(static_cast<std::uint64_t>(n.kind()));
        for (float v : {n.x, n.y, n.xScale, n.yScale, n.rotation, n.alpha, n.anchorX, n.anchorY}) add(v);
        if (n.isGroup()) {
            const auto& g = static_cast<const Group&>(n);
            add(g.pivot.x);
            add(g.pivot.y);
            if (g.kind() == NodeKind::Container) {
                add(static_cast<const Container&>(g).width);
                add(static_cast<const Container&>(g).height);
            }
            if (g.mask) {
                add(g.mask->path);
                for (float v : {g.mask->width, g.mask->height, g.mask->x, g.mask->y, g.mask->xScale, g.mask->yScale})
                    add(v);
            }
            // The facts form one flat list; the count marks where a group ends, so moving a node
            // from a group to its parent changes the list.
            add(static_cast<std::uint64_t>(g.numChildren()));
            // The children are read one after the other, mostly from memory the frame's sleep left
            // cold: their fields (a few cache lines each) are asked for at once.
            for (const auto& c : g.children())
                for (int line = 0; line < 6; ++line) __builtin_prefetch(reinterpret_cast<const char*>(c.get()) + 64 * line);
            for (const auto& c : g.children()) node(*c);
            return;
        }
        if (n.kind() == NodeKind::Particles) {
            // Live particles move every frame; an emitter with none draws nothing.
            const auto& e = static_cast<const ParticleEmitter&>(n);
            add(static_cast<std::uint64_t>(e.liveCount()));
            // The emitter's clock stands in for the position of each particle.
            if (e.liveCount() > 0) add(static_cast<float>(e.elapsed()));
            return;
        }
        // Groups and emitters have returned above, so what is left is a Shape.
        const auto& s = static_cast<const Shape&>(n);
        for (float v : {s.width, s.height, s.strokeWidth, s.filterIntensity, s.path.x1, s.path.y1, s.path.x2, s.path.y2,
                        s.path.x3, s.path.y3, s.path.x4, s.path.y4})
            add(v);
        add(s.fill);
        add(s.stroke);
        add(static_cast<std::uint64_t>(s.filter) | static_cast<std::uint64_t>(s.blend) << 8);
        switch (n.kind()) {
            case NodeKind::Rect: add(static_cast<const Rect&>(n).cornerRadius); break;
            case NodeKind::Circle: add(static_cast<const Circle&>(n).radius); break;
            case NodeKind::Line:
                for (const Vec2& p : static_cast<const Line&>(n).points) {
                    add(p.x);
                    add(p.y);
                }
                break;
            case NodeKind::Image: {
                const auto& img = static_cast<const Image&>(n);
                add(img.file);
                add(static_cast<std::uint64_t>(img.missing));
                break;
            }
            case NodeKind::Text: {
                const auto& t = static_cast<const Text&>(n);
                add(t.text());
                add(t.fontFile);
                add(t.language);
                add(t.fontSize);
                add(t.wrapWidth);
                add(static_cast<std::uint64_t>(t.align));
                break;
            }
            case NodeKind::Sprite: {
                const auto& sp = static_cast<const Sprite&>(n);
                add(sp.sheet().file);
                // The cell of the sheet, not the position in the sequence: two steps showing the
                // same cell look the same.
                add(static_cast<std::uint64_t>(sp.sheetFrame()));
                break;
            }
            case NodeKind::Group:
            case NodeKind::Container:
            case NodeKind::Particles: break;  // no default: a new kind must say what it draws
        }
    }
};

// Folds the facts into a single number. Each word is mixed with the result so far, so order
// counts. Different pictures can in principle share a value, and std::hash may differ between
// library builds, so it is not a value to store.
class HashSink {
public:
    std::uint64_t value() const { return h_; }

protected:
    void word(std::uint64_t v) {
        h_ ^= v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0x100000001B3ull;
    }
    void text(const std::string& s) { word(static_cast<std::uint64_t>(std::hash<std::string>{}(s)) ^ s.size()); }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ull;
};

// Compares each fact with the one at its place in the record, and writes it there when it differs.
class CompareSink {
public:
    CompareSink(std::vector<std::uint64_t>& words, std::vector<std::string>& texts)
        : words_(words), texts_(texts), at_(words.data()), end_(words.data() + words.size()) {}
    // Whether anything differed; the record then holds the facts just handed over.
    bool finish() {
        // Call once, after the last fact. If the record held 10 words and the walk gave 12, the
        // last 2 are appended; if it gave 8, the record is cut to 8. Either way the picture
        // changed.
        if (!more_.empty()) {
            words_.insert(words_.end(), more_.begin(), more_.end());
            changed_ = true;
        } else if (at_ != end_) {
            words_.resize(static_cast<std::size_t>(at_ - words_.data()));
            changed_ = true;
        }
        if (t_ != texts_.size()) {
            texts_.resize(t_);
            changed_ = true;
        }
        return changed_;
    }

protected:
    // Runs thousands of times a frame: plain pointers, nothing through the vector.
    void word(std::uint64_t v) {
        if (at_ == end_) {
            more_.push_back(v);
            return;
        }
        // Writing only on a difference brings the record up to date during the comparison itself,
        // without a second copy of the list.
        if (*at_ != v) {
            *at_ = v;
            changed_ = true;
        }
        ++at_;
    }
    void text(const std::string& v) {
        if (t_ == texts_.size()) {
            texts_.push_back(v);
            changed_ = true;
        } else if (texts_[t_] != v) {
            texts_[t_] = v;
            changed_ = true;
        }
        ++t_;
    }

private:
    std::vector<std::uint64_t>& words_;
    std::vector<std::string>& texts_;
    std::uint64_t* at_;
    std::uint64_t* end_;
    std::vector<std::uint64_t> more_;  // past the record's end
    std::size_t t_ = 0;
    bool changed_ = false;
};

}  // namespace

std::uint64_t drawnState(const Node& root) {
    ShownFacts<HashSink> d;
    d.node(root);
    return d.value();
}

// The first call finds an empty record and returns true, as extra alone adds a word. extra brings
// in state that is not in the tree. Roots must not be null, and their order is part of the record.
bool ShownState::update(std::initializer_list<const Node*> roots, std::uint64_t extra) {
    ShownFacts<CompareSink> c(words_, texts_);
    c.add(extra);
    for (const Node* root : roots) c.node(*root);
    return c.finish();
}

void forEachNode(Node& root, const std::function<void(Node&)>& fn) {
    fn(root);
    if (auto* g = dynamic_cast<Group*>(&root)) {
        // A copy, so fn may add or remove nodes during the walk. It is taken after fn(root):
        // children which that call adds are visited, and one removed later by a sibling's call is
        // still visited, kept alive by the copy.
        auto kids = g->children();
        for (auto& c : kids) forEachNode(*c, fn);
    }
}

}  // namespace engine
