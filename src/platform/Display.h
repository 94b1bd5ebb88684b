// The display list: a tree of shared_ptr nodes with raw parent pointers.
//
// Coordinates are in the logical 1280 x 800 space, y down. A leaf object's
// x, y is the point of its anchor (default its centre); a group's x, y is
// where its pivot (default its origin) sits, and groups ignore anchors.
// Containers clip drawing and touch to their width x height box around their
// anchor.
//
// Lifetime: removeSelf() detaches a node and marks it and its subtree dead.
// Timers and tweens bound to a dead node do nothing more; a shared_ptr held
// elsewhere stays safe to touch.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Records.h"

namespace engine {

class Group;
class Node;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Solid colour or a two-stop linear gradient. The gradient runs from color
// to color2 in the given direction ("down": color at the top).
struct Fill {
    enum class Kind { None, Solid, Gradient };
    enum class Direction { Down, Up, Left, Right };
    Kind kind = Kind::Solid;
    Color color{1, 1, 1, 1};
    Color color2{1, 1, 1, 1};
    Direction direction = Direction::Down;

    static Fill none() { return {Kind::None, {}, {}, Direction::Down}; }
    static Fill solid(Color c) { return {Kind::Solid, c, c, Direction::Down}; }
    static Fill gradient(Color from, Color to, Direction d) { return {Kind::Gradient, from, to, d}; }
};

// Offsets of the four corners of an object's box, drawn as a distorted quad:
// 1 top-left, 2 bottom-left, 3 bottom-right, 4 top-right.
struct CornerOffsets {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    bool isZero() const { return !x1 && !y1 && !x2 && !y2 && !x3 && !y3 && !x4 && !y4; }
};

enum class FilterKind { None, Sepia, Brightness, Grayscale };
enum class BlendMode { Normal, Multiply, Add, Screen };
enum class NodeKind { Group, Container, Image, Rect, Circle, Line, Text, Sprite, Particles };
const char* nodeKindName(NodeKind k);

struct TouchEvent {
    enum class Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Phase::Began;
    int id = 0;
    float x = 0, y = 0, xStart = 0, yStart = 0;
    double time = 0;
    Node* target = nullptr;  // the object whose listener receives the event
};
const char* touchPhaseName(TouchEvent::Phase p);

struct TapEvent {
    float x = 0, y = 0;
    int numTaps = 1;
    Node* target = nullptr;
};

// The base of the app's own records on display objects.
struct NodeExtension : Record {};

using ListenerId = std::uint64_t;

// A listener with the id it was added under.
template <class L>
struct ListenerEntry {
    ListenerId id;
    L fn;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    explicit Node(NodeKind kind);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeKind kind() const { return kind_; }
    std::uint64_t id() const { return id_; }
    bool isGroup() const { return kind_ == NodeKind::Group || kind_ == NodeKind::Container; }
    // Sprites and particle emitters alive (they step with every frame): none, and no frame looks for them.
    static int steppingAlive();

    std::string name;
    float x = 0, y = 0;
    float xScale = 1, yScale = 1;
    float rotation = 0;  // degrees, clockwise on screen
    float alpha = 1;
    bool isVisible = true;
    bool isHitTestable = false;
    float anchorX = 0.5f, anchorY = 0.5f;

    // The object's own box in its local space (anchor applied, before transform).
    virtual Bounds localBox() const;
    // Translation, rotation and scale of this node relative to its parent.
    Affine localTransform() const;
    // Local space to stage (logical screen) space.
    Affine stageTransform() const;
    // Axis-aligned bounds on the stage of this object (a group: of its visible children).
    Bounds contentBounds() const;
    Vec2 localToContent(Vec2 p) const { return stageTransform().apply(p); }
    Vec2 contentToLocal(Vec2 p) const { return stageTransform().inverse().apply(p); }

    Group* parent() const { return parent_; }
    bool alive() const { return alive_; }
    // Visible with every ancestor, up to a root that is not removed.
    bool visibleInTree() const;
    // Detaches from the parent and marks this subtree dead. Safe to call twice.
    void removeSelf();
    void toFront();
    void toBack();

    // Touch listeners return true when they consume the event.
    using TouchListener = std::function<bool(const TouchEvent&)>;
    using TapListener = std::function<bool(const TapEvent&)>;
    ListenerId addTouchListener(TouchListener l);
    ListenerId addTapListener(TapListener l);
    void removeListener(ListenerId id);
    void removeAllListeners();
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    bool hasTapListeners() const { return !tapListeners_.empty(); }
    // Calls listeners in order until one consumes; returns whether one did.
    bool dispatchTouch(const TouchEvent& e);
    bool dispatchTap(const TapEvent& e);

    // The app's own records on this object, at most one of each type.
    template <class T>
    T* ext() {
        return extensions_.find<T>();
    }
    template <class T>
    const T* ext() const {
        return extensions_.find<T>();
    }
    template <class T>
    T& ensureExt() {
        static_assert(std::is_base_of_v<NodeExtension, T>);
        return extensions_.ensure<T>();
    }

protected:
    friend class Group;
    void markDead();

private:
    template <class Event, class Entries>
    bool dispatchTo(const Entries& entries, const Event& e);
    Records extensions_;
    NodeKind kind_;
    std::uint64_t id_;
    Group* parent_ = nullptr;
    bool alive_ = true;
    std::vector<ListenerEntry<TouchListener>> touchListeners_;
    std::vector<ListenerEntry<TapListener>> tapListeners_;
};

using NodePtr = std::shared_ptr<Node>;

// Group: ordered children, back to front. Optional bitmap mask.
class Group : public Node {
public:
    Group() : Node(NodeKind::Group) {}
    // Children that outlive the group (held elsewhere) are left without a parent.
    ~Group() override;
    // Appends at the top, or at index (0 = bottom). A node in another group moves.
    void insert(const NodePtr& child);
    void insert(std::size_t index, const NodePtr& child);
    // Detaches without killing (for re-parenting); returns the child if found.
    NodePtr detach(Node* child);
    std::size_t numChildren() const { return children_.size(); }
    const NodePtr& child(std::size_t i) const { return children_.at(i); }
    const std::vector<NodePtr>& children() const { return children_; }
    // First child with this name; searches depth-first when deep.
    NodePtr findByName(const std::string& name, bool deep = false) const;
    std::size_t indexOf(const Node* child) const;  // numChildren() when absent

    Bounds localBox() const override;

    // The point of the group's own space that sits at its x, y and about
    // which it turns and scales; (0, 0) unless set. Children keep their own
    // coordinates: a group at its pivot draws them where they would be
    // without the group.
    Vec2 pivot;

    // Bitmap mask: white areas show, black hide; placed at maskX/maskY around
    // its centre in this group's space. Clipped-away areas take no touch.
    struct Mask {
        std::string path;             // the file drawn ("@2" variant when chosen)
        float width = 0, height = 0;  // the size of the single-size mask image
        float x = 0, y = 0, xScale = 1, yScale = 1;
    };
    std::optional<Mask> mask;
    void setMask(const std::string& imagePath, float width, float height);

protected:
    explicit Group(NodeKind k) : Node(k) {}

private:
    friend class Node;
    std::vector<NodePtr> children_;
};

// A group that clips drawing and touch to width x height around its anchor.
class Container : public Group {
public:
    Container(float w, float h) : Group(NodeKind::Container), width(w), height(h) {}
    float width, height;
    Bounds clipBox() const { return {-width * anchorX, -height * anchorY, width * (1 - anchorX), height * (1 - anchorY)}; }
};

// Leaf drawables share paint, corner offsets, filter and blend.
class Shape : public Node {
public:
    explicit Shape(NodeKind k) : Node(k) {}
    float width = 0, height = 0;
    Fill fill;
    Fill stroke = Fill::none();
    float strokeWidth = 0;
    CornerOffsets path;
    FilterKind filter = FilterKind::None;
    float filterIntensity = 1;  // sepia amount, or brightness offset (-1..1)
    BlendMode blend = BlendMode::Normal;

    void setFillColor(float r, float g, float b, float a = 1) { fill = Fill::solid({r, g, b, a}); }
    Bounds localBox() const override;
    // The four corners in local space: 1 TL, 2 BL, 3 BR, 4 TR, with offsets.
    void quad(Vec2 out[4]) const;
};

class Rect : public Shape {
public:
    Rect(float w, float h) : Shape(NodeKind::Rect) { width = w; height = h; }
    float cornerRadius = 0;
};

class Circle : public Shape {
public:
    explicit Circle(float r) : Shape(NodeKind::Circle), radius(r) { width = height = 2 * r; }
    float radius;
};

class Line : public Shape {
public:
    Line() : Shape(NodeKind::Line) { anchorX = anchorY = 0; }
    std::vector<Vec2> points;  // in local space
    Bounds localBox() const override;
};

class Image : public Shape {
public:
    Image() : Shape(NodeKind::Image) {}
    std::string file;      // absolute path actually drawn ("@2" variant when chosen)
    bool missing = false;  // drawn transparent
};

class Text : public Shape {
public:
    enum class Align { Left, Center, Right };
    Text() : Shape(NodeKind::Text) { fill = Fill::solid({0, 0, 0, 1}); }

    const std::string& text() const { return text_; }
    void setText(std::string t);
    std::string fontFile;
    std::string language;  // a BCP 47 tag ("ko", "zh-Hans", "vi", "en"): the font's face for it; "": none
    float fontSize = 24;
    float wrapWidth = 0;  // 0: one line
    Align align = Align::Left;

    // Measured size: width is the wrap width for wrapped text.
    float measuredWidth() const;
    float measuredHeight() const;
    Bounds localBox() const override;
    void setFontSize(float s) { fontSize = s; invalidate(); }
    void invalidate() { measured_.reset(); }

private:
    void ensureMeasured() const;
    std::string text_;
    mutable std::optional<Vec2> measured_;
};

// A sprite sheet cut into equal frames, row by row. Its geometry is that of
// its single-size file: a high-density variant drawn in its place shows the
// same frames at the same sizes.
struct SpriteSheet {
    std::string file;  // newSprite: the file drawn ("@2" variant when chosen)
    int frameWidth = 0, frameHeight = 0;
    int frameCount = 0;
    int columns = 0;  // 0: as many as fit the image's width
    // The sheet's size in the frames' units; 0: the single-size file's pixels.
    int width = 0, height = 0;
};

struct SpriteSequence {
    std::string name;
    int start = 1;        // first frame, from 1
    int count = 1;        // frames in the sequence
    double time = 1000;   // ms for the whole sequence
    int loopCount = 0;    // 0 forever
    // Sheet frames in play order; when given, count is their number and start is not used.
    std::vector<int> frames;
    bool bounce = false;  // each run goes forward, then back to the first frame
};

class Sprite : public Shape {
public:
    Sprite(SpriteSheet sheet, std::vector<SpriteSequence> sequences);
    const SpriteSheet& sheet() const { return sheet_; }
    bool setSequence(const std::string& name);
    const std::string& sequence() const { return current_.name; }
    void play();
    void pause();
    void setFrame(int frameInSequence);  // from 1
    bool isPlaying() const { return playing_; }
    int frame() const { return frame_; }        // within the sequence, from 1
    int sheetFrame() const {
        return current_.frames.empty() ? current_.start + frame_ - 1 : current_.frames[frame_ - 1];
    }
    // Advances playback by dt ms (the runtime calls it every frame).
    void update(double dtMs);
    std::function<void(const std::string& phase)> onSpriteEvent;  // "began", "next", "loop", "ended"

private:
    SpriteSheet sheet_;
    std::vector<SpriteSequence> sequences_;
    SpriteSequence current_;
    bool playing_ = false;
    int frame_ = 1;
    int step_ = 0;  // place within the current run
    int loopsDone_ = 0;
    double elapsed_ = 0;
};

// Factories: create, insert into parent (when given) and return the node.
std::shared_ptr<Group> newGroup(Group* parent = nullptr);
std::shared_ptr<Container> newContainer(Group* parent, float w, float h);
std::shared_ptr<Rect> newRect(Group* parent, float x, float y, float w, float h);
std::shared_ptr<Rect> newRoundedRect(Group* parent, float x, float y, float w, float h, float radius);
std::shared_ptr<Circle> newCircle(Group* parent, float x, float y, float radius);
std::shared_ptr<Line> newLine(Group* parent, std::vector<Vec2> points, float width, Color color);
// An image from an absolute file path at the given size. A missing file prints a
// line and gives a transparent object of that size. width/height <= 0 take the
// image's own size.
std::shared_ptr<Image> newImageRect(Group* parent, const std::string& file, float w, float h);
std::shared_ptr<Text> newText(Group* parent, const std::string& text, float x, float y, float wrapWidth,
                              const std::string& fontFile, float fontSize, Text::Align align = Text::Align::Left);
std::shared_ptr<Sprite> newSprite(Group* parent, SpriteSheet sheet, std::vector<SpriteSequence> sequences);

// Text measuring, supplied by the text renderer: size of the laid-out text.
Vec2 measureText(const Text& t);

// Calls fn for node and every descendant, parents before children.
void forEachNode(Node& root, const std::function<void(Node&)>& fn);

// A digest of everything drawing shows of the subtree: structure, placement,
// paint, files, text, sprite frames, masks. Hidden and fully transparent
// objects count only as such. Equal digests draw equal pictures (given the
// same image files), so a frame whose digest did not change is not drawn.
std::uint64_t drawnState(const Node& root);

// What drawing showed of some trees when last looked at: the facts drawnState() takes,
// kept as they were, so a still frame is found by comparing them (cheaper than hashing).
class ShownState {
public:
    // Whether the roots, in order, with extra (what else drawing depends on) show anything
    // else than at the last call; keeps what they show now. The first call: true.
    bool update(std::initializer_list<const Node*> roots, std::uint64_t extra);

private:
    std::vector<std::uint64_t> words_;
    std::vector<std::string> texts_;
};

}  // namespace engine
