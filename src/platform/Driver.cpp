#include "platform/Driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "platform/Log.h"
#include "platform/Runtime.h"

namespace engine {
namespace {

Result<double> number(const std::vector<std::string>& args, std::size_t i) {
    if (i >= args.size()) return fail("missing argument " + std::to_string(i));
    try {
        std::size_t used = 0;
        const double v = std::stod(args[i], &used);
        if (used != args[i].size()) return fail("not a number: " + args[i]);
        return v;
    } catch (...) {
        return fail("not a number: " + args[i]);
    }
}

std::string fmt(float v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 0.005f) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

void dumpNode(const Node& n, int depth, std::ostringstream& out, const SceneController* scenes) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (scenes && n.isGroup()) {
        const std::string scene = scenes->sceneOfView(&n);
        if (!scene.empty()) out << "scene " << scene << " ";
    }
    out << nodeKindName(n.kind());
    out << " name=" << (n.name.empty() ? "-" : n.name);
    out << " x=" << fmt(n.x) << " y=" << fmt(n.y);
    if (const auto* s = dynamic_cast<const Shape*>(&n)) {
        if (n.kind() == NodeKind::Text) {
            const auto& t = static_cast<const Text&>(n);
            out << " w=" << fmt(t.measuredWidth()) << " h=" << fmt(t.measuredHeight());
        } else {
            out << " w=" << fmt(s->width) << " h=" << fmt(s->height);
        }
    }
    if (n.kind() == NodeKind::Container) {
        const auto& c = static_cast<const Container&>(n);
        out << " w=" << fmt(c.width) << " h=" << fmt(c.height);
    }
    if (n.xScale != 1 || n.yScale != 1) out << " xs=" << fmt(n.xScale) << " ys=" << fmt(n.yScale);
    if (n.rotation != 0) out << " r=" << fmt(n.rotation);
    out << " a=" << fmt(n.alpha);
    if (!n.isVisible) out << " hidden";
    if (n.isHitTestable) out << " hittest";
    if (const auto* s = dynamic_cast<const Shape*>(&n)) {
        if (s->fill.kind == Fill::Kind::Solid) {
            const Color& c = s->fill.color;
            out << " color=" << fmt(c.r) << "," << fmt(c.g) << "," << fmt(c.b) << "," << fmt(c.a);
        }
    }
    if (const auto* s = dynamic_cast<const Shape*>(&n); s && !s->path.isZero()) {
        const CornerOffsets& c = s->path;
        out << " path=" << fmt(c.x1) << "," << fmt(c.y1) << "," << fmt(c.x2) << "," << fmt(c.y2) << "," << fmt(c.x3)
            << "," << fmt(c.y3) << "," << fmt(c.x4) << "," << fmt(c.y4);
    }
    if (n.isGroup()) {
        const auto& g = static_cast<const Group&>(n);
        if (g.mask) out << " maskX=" << fmt(g.mask->x) << " maskY=" << fmt(g.mask->y);
    }
    if (n.kind() == NodeKind::Image) {
        const auto& img = static_cast<const Image&>(n);
        const auto slash = img.file.find_last_of('/');
        out << " file=" << (slash == std::string::npos ? img.file : img.file.substr(slash + 1));
        if (img.missing) out << " missing";
    }
    if (n.kind() == NodeKind::Text) out << " text=\"" << static_cast<const Text&>(n).text() << "\"";
    out << "\n";
    if (n.isGroup())
        for (const auto& c : static_cast<const Group&>(n).children()) dumpNode(*c, depth + 1, out, scenes);
}

// --- audio steps
// A path inside one of the app's folders, relative to it.
std::string shortPath(Runtime& rt, const std::string& path) {
    for (Folder f : {Folder::Documents, Folder::Resource, Folder::Temporary}) {
        const std::string& d = rt.files().dir(f);
        if (!d.empty() && path.size() > d.size() && path.compare(0, d.size(), d) == 0 && path[d.size()] == '/')
            return path.substr(d.size() + 1);
    }
    return path;
}

std::string dumpAudio(Runtime& rt) {
    std::ostringstream out;
    out << "master volume=" << fmt(rt.audio().getVolume(0)) << "\n";
    for (const auto& c : rt.audio().activeChannels()) {
        out << "channel " << c.channel << " file=" << shortPath(rt, c.file) << (c.paused ? " paused" : " playing")
            << " pos=" << std::llround(c.positionMs) << " volume=" << fmt(c.volume) << "\n";
    }
    return out.str();
}
// --- end of audio steps

// Runs frames until done() holds, at most limitMs; false when the limit passed first. Headless
// the limit is on the app's clock. With a window, where the steps' frames run back to back while
// the mixer, downloads and decoders keep real time, it is real ms, and a frame runs when one of
// them posts a result or a frame's time has passed.
// Runs frames until done() holds, at most limitMs real ms; before each frame it waits for a
// posted result, at most waitMs. False when the limit passed first.
bool realFramesUntil(Runtime& rt, const std::function<bool()>& done, double limitMs, long long waitMs) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(static_cast<long long>(limitMs));
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        (void)rt.async().waitUntilPosted(static_cast<int>(std::min<long long>(left, waitMs)));
        rt.frame();
    }
    return true;
}

bool framesUntil(Runtime& rt, const std::function<bool()>& done, double limitMs) {
    if (!rt.backend().realTime()) {
        const double until = rt.now() + limitMs;
        while (!done()) {
            if (rt.now() >= until) return false;
            rt.frame();
        }
        return true;
    }
    return realFramesUntil(rt, done, limitMs, std::llround(Runtime::kFrameMs));
}

}  // namespace

std::string dumpTree(const Node& root, const SceneController* scenes) {
    std::ostringstream out;
    dumpNode(root, 0, out, scenes);
    return out.str();
}

Driver::Driver(Runtime& rt) : rt_(rt) {
    using P = TouchEvent::Phase;
    addStep("wait", [this](const auto& a) -> Status {
        auto ms = number(a, 1);
        if (!ms) return fail(ms.error());
        runFor(ms.value());
        return okStatus();
    });
    addStep("tap", [this](const auto& a) -> Status {
        auto x = number(a, 1), y = number(a, 2);
        if (!x || !y) return fail("tap X Y");
        rt_.touch(P::Began, static_cast<float>(x.value()), static_cast<float>(y.value()));
        rt_.frame();
        rt_.touch(P::Ended, static_cast<float>(x.value()), static_cast<float>(y.value()));
        rt_.frame();
        return okStatus();
    });
    addStep("press", [this](const auto& a) -> Status {
        auto x = number(a, 1), y = number(a, 2), ms = number(a, 3);
        if (!x || !y || !ms) return fail("press X Y MS");
        rt_.touch(P::Began, static_cast<float>(x.value()), static_cast<float>(y.value()));
        runFor(ms.value());
        rt_.touch(P::Ended, static_cast<float>(x.value()), static_cast<float>(y.value()));
        rt_.frame();
        return okStatus();
    });
    addStep("drag", [this](const auto& a) -> Status {
        auto x1 = number(a, 1), y1 = number(a, 2), x2 = number(a, 3), y2 = number(a, 4), ms = number(a, 5);
        if (!x1 || !y1 || !x2 || !y2 || !ms) return fail("drag X1 Y1 X2 Y2 MS");
        const int frames = std::max(1, static_cast<int>(std::ceil(ms.value() / Runtime::kFrameMs)));
        rt_.touch(P::Began, static_cast<float>(x1.value()), static_cast<float>(y1.value()));
        for (int i = 1; i <= frames; ++i) {
            rt_.frame();
            const double k = static_cast<double>(i) / frames;
            rt_.touch(P::Moved, static_cast<float>(x1.value() + (x2.value() - x1.value()) * k),
                      static_cast<float>(y1.value() + (y2.value() - y1.value()) * k));
        }
        rt_.touch(P::Ended, static_cast<float>(x2.value()), static_cast<float>(y2.value()));
        rt_.frame();
        return okStatus();
    });
    // Two fingers (touch ids 1 and 2) on a level line through X Y, D1 apart
    // at the press and D2 at the release, moved every frame for MS.
    addStep("pinch", [this](const auto& a) -> Status {
        auto x = number(a, 1), y = number(a, 2), d1 = number(a, 3), d2 = number(a, 4), ms = number(a, 5);
        if (!x || !y || !d1 || !d2 || !ms) return fail("pinch X Y D1 D2 MS");
        const int frames = std::max(1, static_cast<int>(std::ceil(ms.value() / Runtime::kFrameMs)));
        const auto cx = static_cast<float>(x.value()), cy = static_cast<float>(y.value());
        auto fingers = [&](P phase, double d) {
            const auto half = static_cast<float>(d / 2);
            rt_.touch(phase, cx - half, cy, 1);
            rt_.touch(phase, cx + half, cy, 2);
        };
        fingers(P::Began, d1.value());
        for (int i = 1; i <= frames; ++i) {
            rt_.frame();
            fingers(P::Moved, d1.value() + (d2.value() - d1.value()) * i / frames);
        }
        fingers(P::Ended, d2.value());
        rt_.frame();
        return okStatus();
    });
    addStep("back", [this](const auto&) -> Status {
        rt_.key("back", KeyEvent::Phase::Down);
        rt_.frame();
        rt_.key("back", KeyEvent::Phase::Up);
        rt_.frame();
        return okStatus();
    });
    addStep("shot", [this](const auto& a) -> Status {
        if (a.size() < 2) return fail("shot FILE.png");
        return rt_.screenshot(a[1]);
    });
    addStep("dump", [this](const auto& a) -> Status {
        if (a.size() < 2) return fail("dump FILE.txt");
        std::string text = dumpTree(rt_.stage(), &rt_.scenes());
        if (rt_.overlayRoot().numChildren() > 0) text += dumpTree(rt_.overlayRoot());
        return Files::writeAtomicAt(a[1], text);
    });
    addStep("alert", [this](const auto& a) -> Status {
        auto b = number(a, 1);
        if (!b) return fail("alert BUTTON");
        if (!rt_.system().pressAlertButton(static_cast<int>(b.value()) - 1)) return fail("no open alert");
        rt_.frame();
        return okStatus();
    });
    // --- audio steps: wait-audio [MS] runs frames until no channel plays a
    // play that ends by itself (endless loops do not count), at most MS
    // (default 120000; real ms with a window); dump-audio FILE writes the active channels.
    addStep("wait-audio", [this](const auto& a) -> Status {
        double limit = 120000;
        if (a.size() > 1) {
            auto ms = number(a, 1);
            if (!ms) return fail(ms.error());
            limit = ms.value();
        }
        if (!framesUntil(rt_, [this] { return !rt_.audio().hasFinitePlays(); }, limit))
            return fail("audio still playing");
        return okStatus();
    });
    // wait-decodes [MS]: runs frames until no clip is being decoded, at most MS
    // real milliseconds (default 10000), and prints how many clips decoded.
    addStep("wait-decodes", [this](const auto& a) -> Status {
        double limit = 10000;
        if (a.size() > 1) {
            auto ms = number(a, 1);
            if (!ms) return fail(ms.error());
            limit = ms.value();
        }
        // A frame each time a decode posts its result, however long that takes.
        if (!realFramesUntil(rt_, [this] { return rt_.audio().decodeCounts().running == 0; }, limit,
                             std::numeric_limits<long long>::max()))
            return fail("clips still decoding");
        const auto counts = rt_.audio().decodeCounts();
        logLine("wait-decodes", std::to_string(counts.decoded) + " clips decoded, " + std::to_string(counts.failed) +
                                    " failed");
        return okStatus();
    });
    addStep("dump-audio", [this](const auto& a) -> Status {
        if (a.size() < 2) return fail("dump-audio FILE.txt");
        return Files::writeAtomicAt(a[1], dumpAudio(rt_));
    });
    // --- end of audio steps
    // wait-log MS TEXT: runs frames until a printed line holds TEXT (the rest of the step), at most
    // MS (real ms with a window, as for wait-audio).
    addStep("wait-log", [this](const auto& a) -> Status {
        if (a.size() < 3) return fail("wait-log MS TEXT");
        auto limit = number(a, 1);
        if (!limit) return fail(limit.error());
        std::string text = a[2];
        for (std::size_t i = 3; i < a.size(); ++i) text += " " + a[i];
        const LogWatch watch(text);
        framesUntil(rt_, [&] { return watch.seen() || rt_.finished(); }, limit.value());
        if (watch.seen()) return okStatus();
        if (rt_.finished()) return fail("the app ended before a line with \"" + text + "\"");
        return fail("no line with \"" + text + "\" in " + a[1] + " ms");
    });
    // Waits for the files the app asked to write (settings, bookmarks) to be on disk.
    addStep("flush", [this](const auto&) -> Status {
        rt_.writer().flush();
        return okStatus();
    });
    // memory [reset]: prints the resident memory now and its peak (the kernel's VmRSS and
    // VmHWM); with reset, the peak then starts again from what is resident.
    addStep("memory", [](const auto& a) -> Status {
        const bool reset = a.size() == 2 && a[1] == "reset";
        if (a.size() > 2 || (a.size() == 2 && !reset)) return fail("memory [reset]");
        std::ifstream in("/proc/self/status");
        std::string line, now = "?", peak = "?";
        auto mb = [](const std::string& l) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1f", std::stod(l.substr(6)) / 1024);
            return std::string(buf);
        };
        while (std::getline(in, line)) {
            if (line.rfind("VmRSS:", 0) == 0) now = mb(line);
            if (line.rfind("VmHWM:", 0) == 0) peak = mb(line);
        }
        logLine("memory", "resident " + now + " MB, peak " + peak + " MB");
        if (reset && !(std::ofstream("/proc/self/clear_refs") << "5")) return fail("cannot reset the peak");
        return okStatus();
    });
    addStep("quit", [this](const auto&) -> Status {
        quit_ = true;
        return okStatus();
    });
}

void Driver::addStep(const std::string& name, Step step) { steps_[name] = std::move(step); }

std::vector<std::string> Driver::splitSteps(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ';') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    std::vector<std::string> trimmed;
    for (auto& st : out) {
        const auto b = st.find_first_not_of(" \t\n");
        if (b == std::string::npos) continue;
        const auto e = st.find_last_not_of(" \t\n");
        trimmed.push_back(st.substr(b, e - b + 1));
    }
    return trimmed;
}

std::vector<std::string> Driver::splitWords(const std::string& step) {
    std::vector<std::string> out;
    std::istringstream in(step);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

Status Driver::run(const std::string& steps) {
    const auto list = splitSteps(steps);
    // Every step is known before the first runs: a typo fails at once, not after the waits.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto words = splitWords(list[i]);
        if (!steps_.count(words[0]))
            return fail("step " + std::to_string(i + 1) + " \"" + list[i] + "\": unknown step " + words[0]);
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto words = splitWords(list[i]);
        Status s = steps_.at(words[0])(words);
        if (!s) return fail("step " + std::to_string(i + 1) + " \"" + list[i] + "\": " + s.error());
        if (quit_) break;
        if (rt_.finished() && i + 1 < list.size()) {
            std::string left;
            for (std::size_t j = i + 1; j < list.size(); ++j) left += (left.empty() ? "" : "; ") + list[j];
            return fail("the app ended during step " + std::to_string(i + 1) + " \"" + list[i] + "\"; not run: " + left);
        }
        if (rt_.finished()) break;
    }
    return okStatus();
}

void Driver::runFor(double ms) {
    const double target = rt_.now() + ms - 1e-6;
    while (rt_.now() < target && !rt_.finished()) rt_.frame();
}

}  // namespace engine
