// What a touch does on the pager's frames: a tap reads the sentence from its
// clip on channel 23 and colours it red until the clip ends; the board shows
// every passage, and a tap on it shows the Korean sentence of that number.
#include <string>

#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textDevider.h"
#include "platform/Log.h"

namespace fablorin::textDevider {
namespace {

constexpr double kPollMs = 30;
const StyleRecord::Rgb kRed{1, 0, 0};

void paint(engine::Text& word, const StyleRecord::Rgb& c) { word.setFillColor(c[0], c[1], c[2], 1); }

// The sentence of word i (from 1) of the step shown.
int sentenceOfBoxWord(const Frame& f, int i) {
    // textStep, a step's first and i count from 1 while pack is indexed from 0, hence the two
    // taken off: with first 6, word 3 is the 8th of the pack, pack[7].
    const int first = f.textGap[static_cast<std::size_t>(f.textStep - 1)].first;
    return f.pack[static_cast<std::size_t>(first + i - 2)];
}

engine::NodePtr linked(const engine::Node* node) {
    const auto* link = node ? node->ext<FrameLink>() : nullptr;
    return link ? link->frame.lock() : nullptr;
}

bool laidOut(const engine::NodePtr& node) {
    const Frame* f = node ? node->ext<Frame>() : nullptr;
    return f && f->laidOut;
}

// Every frame of the client and the board of its first frame, each with its own colours.
void restoreAll(Hub& hub) {
    const State& s = state(hub);
    for (const auto& frame : s.frames)
        if (frame) restoreColors(*frame);
    if (s.frames.empty() || !s.frames.front()) return;
    const Frame* first = s.frames.front()->ext<Frame>();
    auto board = first ? first->board.lock() : nullptr;
    if (laidOut(board)) restoreColors(*board);
}

// Sentences of passage i (from 1) before the tapped frame's: its frame's count once laid
// out, else the passage's own count.
int sentencesOf(Hub& hub, int i) {
    const State& s = state(hub);
    if (i <= static_cast<int>(s.frames.size()) && s.frames[static_cast<std::size_t>(i - 1)]) {
        const Frame* f = s.frames[static_cast<std::size_t>(i - 1)]->ext<Frame>();
        if (f && f->howmanySentences) return *f->howmanySentences;
    }
    // Fallback for a passage whose frame has no count yet: split the raw text in the current text
    // language. A missing language or passage adds 0 to the caller's sum.
    auto it = s.textAll.find(s.textLan);
    if (it == s.textAll.end() || i > static_cast<int>(it->second.size())) return 0;
    return static_cast<int>(split(it->second[static_cast<std::size_t>(i - 1)], "||").size());
}

}  // namespace

// Frees the clip that playSentenceClip stored. sayLine stays set when a clip merely runs out, so
// such a clip is still disposed here on the next tap.
void sayHold(Hub& hub) {
    State& s = state(hub);
    if (!s.sayLine) return;
    hub.rt.audio().stop(kSayChannel);
    hub.rt.audio().dispose(s.sayLineGet);
    s.sayLine.reset();
    s.sayLineGet = {};
}

// Expects sayHold to have run: the stored handle is overwritten here, and an older one still in it
// could no longer be disposed.
void playSentenceClip(Hub& hub, const std::string& base) {
    State& s = state(hub);
    engine::Audio& audio = hub.rt.audio();
    auto sound = audio.loadSound(hub.rt.files().path(base + ".mp3", engine::Folder::Resource));
    if (!sound) {
        engine::logLine("textDevider", "no clip " + base + ".mp3");
        return;
    }
    auto channel = audio.play(sound.value(), {.channel = kSayChannel});
    if (!channel) {
        audio.dispose(sound.value());
        engine::logLine("textDevider", "clip " + base + ".mp3 does not play: " + channel.error());
        return;
    }
    s.sayLineGet = sound.value();
    s.sayLine = channel.value();
}

// Finds the word under the touch, paints its whole sentence and returns the sentence's number
// within this frame's text. Nothing comes back, and nothing is painted, for a target without a
// laid-out frame or a touch between words.
std::optional<int> hitSentence(const engine::TouchEvent& event) {
    Frame* f = event.target ? event.target->ext<Frame>() : nullptr;
    if (!f || !f->laidOut || f->textGap.empty()) return std::nullopt;
    const Frame::Step& step = f->textGap[static_cast<std::size_t>(f->textStep - 1)];
    // A step without a stored last word reaches as far as its boxes do: first 11 with 8 boxes ends
    // at 18.
    const int last = step.last.value_or(step.first + static_cast<int>(f->box.size()) - 1);
    for (int g = step.first; g <= last; ++g) {
        auto it = f->put.find(g);
        if (it == f->put.end()) continue;
        const Frame::Place& p = it->second;
        // Left and top edges count, right and bottom do not, so words that touch share no point: x
        // 100 with width 40 takes 100 up to just under 140.
        if (event.x < p.x || event.x >= p.x + p.width || event.y < p.y || event.y >= p.y + p.height) continue;
        const int s = f->pack[static_cast<std::size_t>(g - 1)];
        // The sentence may span several lines, so each box of the step with that number turns red,
        // not just the one hit.
        for (int i = 1; i <= static_cast<int>(f->box.size()); ++i)
            if (sentenceOfBoxWord(*f, i) == s) paint(*f->box[static_cast<std::size_t>(i - 1)], kRed);
        return s;
    }
    return std::nullopt;
}

void restoreColors(engine::Node& node) {
    Frame* f = node.ext<Frame>();
    if (!f || !f->laidOut || f->textGap.empty()) return;
    for (int i = 1; i <= static_cast<int>(f->box.size()); ++i) {
        const auto& colors = f->thisData.specificData.color;
        auto it = colors.find(sentenceOfBoxWord(*f, i));
        paint(*f->box[static_cast<std::size_t>(i - 1)], it != colors.end() ? it->second : f->thisData.color);
    }
}

// Clears red left from an earlier sentence. This also wipes the red hitSentence has just put on;
// tapSentence runs the hit test again and paints it anew.
void pressSentence(Hub& hub, const engine::TouchEvent& event) {
    if (hitSentence(event)) restoreAll(hub);
}

void tapSentence(Hub& hub, const engine::TouchEvent& event) {
    const std::optional<int> s = hitSentence(event);
    std::string number;
    if (s) {
        sayHold(hub);
        // The hit proves that the target exists and has a Frame, so both can be dereferenced
        // unchecked.
        const Frame& f = *event.target->ext<Frame>();
        int n = *s;
        // Makes the number run over the passages: sentence 2 of passage 3, after passages of 4 and
        // 5 sentences, is 4 + 5 + 2 = 11. On the board textPart is 1, so nothing is added.
        for (int i = 1; i < f.textPart; ++i) n += sentencesOf(hub, i);
        number = std::to_string(n);
        playSentenceClip(hub, f.name + state(hub).voiceLan + "_" + number);
        if (f.isBoard) {
            auto record = linked(event.target);
            const Frame* rf = record ? record->ext<Frame>() : nullptr;
            if (auto panel = rf ? rf->translate.lock() : nullptr) {
                if (laidOut(panel)) removeBoard(hub, *panel);
                // Set after the old panel text is removed and before showTranslation, which picks
                // its sentence by it.
                panel->ensureExt<Frame>().pickSay = n;
                showTranslation(hub, event);
            }
        }
    }
    engine::logLine("", "this Sentence num : " + number);
}

void startColorPoll(Hub& hub, engine::Node& node) {
    const Frame& f = node.ensureExt<Frame>();
    // The check asks about the channel and not about one clip, so red also goes when the clip was
    // stopped or did not load.
    hub.timerStash.put(f.name, hub.rt.timers().every(kPollMs, [&hub] {
        if (!hub.rt.audio().isChannelPlaying(kSayChannel)) restoreAll(hub);
    }));
}

void listen(Hub& hub, engine::Node& node) {
    startColorPoll(hub, node);
    Frame& f = node.ensureExt<Frame>();
    if (f.isTranslate) return;
    TapHooks& hooks = node.ensureExt<TapHooks>();
    hooks.touch_began = [&hub](engine::Node&, const engine::TouchEvent& e) { pressSentence(hub, e); };
    hooks.touch_act = [&hub](engine::Node&, const engine::TouchEvent& e) { tapSentence(hub, e); };
    f.listening = node.addTouchListener([&hub](const engine::TouchEvent& e) { return CF::aniTouch_base(hub, e); });
}

void call_board(Hub& hub, const engine::TouchEvent& event) {
    auto record = linked(event.target);
    Frame* rf = record ? record->ext<Frame>() : nullptr;
    auto board = rf ? rf->board.lock() : nullptr;
    if (!board) {
        engine::logLine("call_board", "no frame with a board");
        return;
    }
    if (auto group = rf->boardGroup.lock()) group->isVisible = true;
    Frame& bf = board->ensureExt<Frame>();
    bf.name = rf->name;
    bf.thisGroup = rf->boardGroup;
    bf.isBoard = true;
    // The board's sentences already count across the passages, so tapSentence must add nothing to
    // them.
    bf.textPart = 1;
    if (bf.laidOut) removeBoard(hub, *board);
    auto bounds = [](const Frame& f) {
        if (f.textGap.empty()) return std::string("none");
        const Frame::Step& s = f.textGap.front();
        return std::to_string(s.first) + " " + (s.last ? std::to_string(*s.last) : std::string("-"));
    };
    engine::logLine("call_board", "frame " + bounds(*rf));
    newTexts(hub, hub.texts.SS.style_board, *board);
    engine::logLine("call_board", "board " + bounds(bf));
}

void showTranslation(Hub& hub, const engine::TouchEvent& event) {
    auto record = linked(event.target);
    const Frame* rf = record ? record->ext<Frame>() : nullptr;
    auto panel = rf ? rf->translate.lock() : nullptr;
    if (!panel) return;
    Frame& pf = panel->ensureExt<Frame>();
    pf.name = rf->name;
    pf.thisGroup = rf->boardGroup;
    pf.isTranslate = true;
    const State& s = state(hub);
    std::vector<std::string> korean;
    if (auto it = s.textAll.find("ko"); it != s.textAll.end() && !it->second.empty()) {
        std::string all = it->second.front();
        // Joined and split again, the sentences of the passages form one list: with 4 in the first
        // passage, pickSay 6 is the second sentence of the next one.
        for (std::size_t i = 1; i < it->second.size(); ++i) all += "||" + it->second[i];
        korean = split(all, "||");
    }
    // pickSay counts from 1. Out of range, the panel gets no new layout and its picked text is
    // emptied.
    if (pf.pickSay < 1 || pf.pickSay > static_cast<int>(korean.size())) {
        pf.pickTexts.clear();
        engine::logLine("textDevider", "no Korean sentence " + std::to_string(pf.pickSay));
        return;
    }
    pf.pickTexts = korean[static_cast<std::size_t>(pf.pickSay - 1)];
    newTexts(hub, hub.texts.SS.style_board, *panel);
}

void close_board(Hub& hub, const engine::TouchEvent& event) {
    // Two hops: the touched object links to the board, and the board to the frame it was opened
    // from.
    auto board = linked(event.target);
    if (!board) return;
    Frame& bf = board->ensureExt<Frame>();
    auto record = linked(board.get());
    const Frame* rf = record ? record->ext<Frame>() : nullptr;
    auto panel = rf ? rf->thisTranslate.lock() : nullptr;
    auto group = bf.thisGroup.lock();
    removeBoard(hub, *board);
    if (laidOut(panel)) removeBoard(hub, *panel);
    if (group) group->isVisible = false;
}

}  // namespace fablorin::textDevider
