// Tweens of display properties on the frame clock.
//
// A tween with no delay samples its start values when it is made; with a
// delay, on the first frame its delay has passed. Cancelling (by handle or by
// object) stops the object where it is. A tween whose object died ends
// quietly, without its completion.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Easing.h"

namespace engine {

class Node;

struct TweenProps {
    std::optional<float> x, y, xScale, yScale, rotation, alpha;
    // Corner offsets of shapes (see CornerOffsets).
    std::optional<float> x1, y1, x2, y2, x3, y3, x4, y4;
};

struct TweenOptions {
    double time = 500;
    double delay = 0;
    std::string easing = "linear";
    std::function<void()> onStart;
    std::function<void()> onComplete;
};

struct TweenHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TweenHandle&) const = default;
};

class Tweens {
public:
    TweenHandle to(const std::shared_ptr<Node>& target, const TweenProps& props, TweenOptions options);
    void cancel(TweenHandle h);
    void cancelAll(const Node* target);
    void cancelEverything();
    void pause(TweenHandle h);
    void resume(TweenHandle h);
    bool isActive(TweenHandle h) const;
    std::size_t liveCount() const;
    std::size_t liveCountFor(const Node* target) const;

    void update(double nowMs);
    double now() const { return now_; }

private:
    struct Channel {
        float* field;
        float from = 0, to = 0;
    };
    struct Entry {
        std::uint64_t id;
        std::weak_ptr<Node> node;
        const Node* raw;
        TweenProps props;
        double startAt;
        double time;
        EasingFn ease;
        std::function<void()> onStart, onComplete;
        bool started = false, cancelled = false, paused = false;
        double pausedAt = 0;
        std::vector<Channel> channels;
    };
    // Samples the start values of entries_[index] and runs its onStart.
    void start(std::size_t index, Node& n);
    static void apply(Entry& e, double k);
    Entry* find(std::uint64_t id);

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    double now_ = 0;
};

}  // namespace engine
