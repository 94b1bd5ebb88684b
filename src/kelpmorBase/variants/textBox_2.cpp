/*
 * Reads a page's sentences out of one clip and colours the sentence being heard. Taps, long
 * presses and steps of the timed schedule all pass through readingOf and read, which sets the
 * clip's seek and duration and asks the page to play it. read and check_autoPlay also reset the
 * follow state, from which check_channel works out the position by the clock and hands a sentence
 * number to textColor. The page's scene group owns the box, while its timers and listeners hold it
 * weakly. Timers sit under fixed names in the hub's store, through which they are cancelled.
 */
#include "kelpmorBase/variants/textBox_2.h"

#include <algorithm>
#include <cmath>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/variants/pageMoves.h"
#include "platform/Log.h"

namespace fablorin::textBox_2 {
namespace {

void note(const std::string& message) { engine::logLine("textBox_2", message); }

struct BoxShared final : engine::Record {
    bool longSay = false;
};

// The box lives as long as the page's view.
struct BoxHolder final : engine::NodeExtension {
    std::shared_ptr<Box> box;
};

// A key that is absent or not a string falls back to the device language.
std::string setting(const Hub& hub, const char* key) {
    auto it = hub.jsonData.find(key);
    return it != hub.jsonData.end() && it->is_string() ? it->get<std::string>() : hub.texts.deviceLan;
}

// The line and its continuation lines.
std::vector<std::shared_ptr<engine::Node>> linesOf(const std::shared_ptr<engine::Text>& line) {
    std::vector<std::shared_ptr<engine::Node>> out{line};
    if (const auto* s = line->ext<SentenceLine>())
        for (const auto& w : s->with)
            if (auto l = w.lock()) out.push_back(l);
    return out;
}

// A node that is not a Shape keeps its look, so callers may pass any line node.
void paint(engine::Node& n, float r, float g, float b, float a) {
    if (auto* shape = dynamic_cast<engine::Shape*>(&n)) shape->setFillColor(r, g, b, a);
}

}  // namespace

// The flag lives in the hub's module states, not in a box, so the boxes of all pages share it.
bool& longSay(Hub& hub) { return hub.moduleStates.ensure<BoxShared>().longSay; }

Box::Box(Hub& hub, int N, cueTimes::PageRecord record, PageSounds sounds)
    : hub_(hub), N_(N), record_(std::move(record)), sounds_(std::move(sounds)) {}

std::string Box::textLan() const {
    if (const auto* m = variants::pageMove(hub_, N_); m && m->ui_info_hide) return "en";
    return setting(hub_, "text");
}

std::string Box::voiceLan() const {
    if (const auto* m = variants::pageMove(hub_, N_); m && m->ui_info_hide) return "en";
    return setting(hub_, "voice");
}

// The name uses the page number less the page gap: page 7 with a gap of 2 and voice "ko" asks for
// "p5_ko".
std::optional<int> Box::tag() const {
    if (!sounds_.soundTag) return std::nullopt;
    return sounds_.soundTag("p" + std::to_string(N_ - hub_.reading.pageGap) + "_" + voiceLan());
}

int Box::channel() const {
    const auto t = tag();
    if (!t || *t < 1 || *t > static_cast<int>(hub_.soundAll.entries.size())) return 0;
    return hub_.soundAll.entries[static_cast<std::size_t>(*t - 1)].channel;
}

const std::vector<double>* Box::cues() const {
    auto it = record_.text_positions.find(voiceLan());
    return it == record_.text_positions.end() ? nullptr : &it->second;
}

// The tag indexes audioStashIn here and soundAll in channel(), so the clip must have the same
// number in both stores.
std::optional<double> Box::clipLength() const {
    const auto t = tag();
    if (!t || *t < 1 || *t > static_cast<int>(hub_.audioStashIn.size())) return std::nullopt;
    const int handle = hub_.audioStashIn[static_cast<std::size_t>(*t - 1)].handle;
    auto d = hub_.rt.audio().getDuration(engine::SoundId{static_cast<std::uint64_t>(handle)});
    if (!d) return std::nullopt;
    return d.value();
}

// i counts from 0 and is not checked: callers must first make sure that cues() is not null and
// that i lies inside it. With a clip of 9000 ms a cue of 9200 gives 9000; while the length is
// unknown the cue is used as it stands.
double Box::cueAt(std::size_t i) const {
    const double cue = (*cues())[i];
    const auto length = clipLength();
    return length ? std::min(cue, *length) : cue;
}

// Runs fn once after ms, unless the box is gone by then. The locked pointer keeps the box alive
// while fn runs, because the callers' functions capture a bare this.
void Box::after(const std::string& name, double ms, std::function<void()> fn) {
    std::weak_ptr<Box> weak = weak_from_this();
    hub_.timerStash.put(name, hub_.rt.timers().after(ms, [this, weak, name, fn = std::move(fn)] {
        auto self = weak.lock();
        if (!self) return;
        // A timer that has fired gives up its name first, so has() finds just the pending ones and
        // fn may put a new timer under the same name.
        hub_.timerStash.erase(name);
        fn();
    }));
}

void Box::prepare_text() {
    const std::string lan = textLan();
    auto it = record_.allText.find(lan);
    if (it != record_.allText.end()) {
        std::weak_ptr<Box> weak = weak_from_this();
        for (std::size_t i = 0; i < it->second.lines.size(); ++i) {
            const auto& sentence = it->second.lines[i];
            for (const auto& l : linesOf(sentence)) {
                BoxLine& d = l->ensureExt<BoxLine>();
                // Continuation lines get the number of their sentence, counted from 1, so a touch
                // on any part of it reads the whole sentence.
                d.num = static_cast<int>(i) + 1;
                d.lan = lan;
                d.sentence = sentence;
                // Remembered here because textColor paints over the line and needs the colour to
                // restore it.
                if (const auto* own = l->ext<LineColour>()) d.haveFillColor = {{own->col_1, own->col_2, own->col_3}};
                std::weak_ptr<engine::Node> line = l;
                auto listener = [weak, line](const engine::TouchEvent& e) {
                    auto self = weak.lock();
                    auto target = line.lock();
                    return self && target ? self->say_ready(target, e) : true;
                };
                // The line's touch cover, laid over it, takes its touches to the box.
                if (const auto* s = l->ext<SentenceLine>())
                    if (auto cover = s->haveCover.lock()) {
                        // Old listeners go first, so that one touch does not reach two of them.
                        // The cover's listener passes on the line, not the cover, as the touched
                        // node.
                        cover->removeAllListeners();
                        cover->addTouchListener(listener);
                    }
                l->removeAllListeners();
                l->addTouchListener(listener);
            }
        }
    }
    const auto* move = variants::pageMove(hub_, N_);
    const bool automatic = (hub_.reading.readStyle == ReadStyle::To || hub_.reading.readStyle == ReadStyle::Auto) && !(move && move->auto_private);
    // In the By style the schedule still starts by itself on one page, the third after the page
    // gap.
    const bool third = hub_.reading.readStyle == ReadStyle::By && hub_.reading.curPage - hub_.reading.pageGap == 3;
    if (automatic || third) after("say_autoClick_moveID", 500, [this] { say_autoClick_move(); });
}

// Sets one timer per sentence, each due when the one before should have ended. With cues 0, 2000,
// 5000, readings {1, 1} and {2, 1} and the 1000 ms pause of "ko", the sentences start at 500 and
// 3500, and the end falls at 7000, which is 500 ms after the last one stops.
void Box::say_autoClick_move() {
    const std::string voice = voiceLan();
    double g = voice == "ko" ? 1000 : 0;
    if (const auto* m = variants::pageMove(hub_, N_); m && m->readSlowBlock.count(voice)) g = 0;
    double t = 500;
    const auto text = record_.allText.find(voice);
    const int rowCount = text == record_.allText.end() ? 0 : static_cast<int>(text->second.map.size());
    note("autoClick check / howManyText : " + std::to_string(rowCount));
    // The schedule reads the sentences the page shows, however long the row.
    int count = rowCount;
    if (const auto shown = record_.allText.find(textLan()); shown != record_.allText.end()) {
        const int sentences = static_cast<int>(shown->second.lines.size());
        if (sentences > 0 && rowCount > sentences) {
            note("the " + voice + " row holds " + std::to_string(rowCount) + " sentences and the page " +
                std::to_string(sentences) + ": the rest is not read");
            count = sentences;
        }
    }
    const std::vector<double>* c = cues();
    for (int i = 1; i <= count; ++i) {
        const auto [first, n] = text->second.map[static_cast<std::size_t>(i - 1)];
        double d = 0;
        // A reading runs up to the cue after its last one, so the list needs a closing cue behind
        // the final sentence. A reading outside the list takes no time here, and read plays
        // nothing for it.
        if (c && first >= 1 && first + n <= static_cast<int>(c->size()))
            d = cueAt(static_cast<std::size_t>(first + n - 1)) - cueAt(static_cast<std::size_t>(first - 1));
        after("sayAutoClick_" + std::to_string(i) + "ID", t, [this, i] { say_autoClick(i); });
        t += d + g;
    }
    // The pause added after the last sentence is taken off again before the closing 500 ms.
    if (count > 0) endAt(t - g + 500);
}

// T counts in ms from now, not from the start of the page. Outside the Auto style nothing follows
// the reading.
void Box::endAt(double T) {
    if (hub_.reading.readStyle != ReadStyle::Auto) return;
    if (N_ == hub_.reading.allPage - 1) {
        after("prepare_privateID", T, [this] {
            if (hub_.services.ui) hub_.services.ui->close_cont();
        });
    } else {
        after("autoTurnID", T, [this] {
            if (hub_.ops.autoTurn) hub_.ops.autoTurn();
        });
    }
}

// Gives the {first cue, cue count} pair for a sentence counted from 1, or nothing when the
// narration row does not reach that far. With the long flag set, a long entry is preferred;
// finding one clears the flag and runs the line's sideAct.
std::optional<cueTimes::Reading> Box::readingOf(int sentence) {
    const std::string voice = voiceLan();
    auto text = record_.allText.find(voice);
    if (text == record_.allText.end()) return std::nullopt;
    const auto index = static_cast<std::size_t>(sentence - 1);
    if (sentence < 1 || index >= text->second.map.size()) return std::nullopt;
    bool& isLong = longSay(hub_);
    if (isLong) {
        // A long reading comes from the line's long entry, in whichever language the page has it.
        const std::vector<cueTimes::Reading>* longs = &text->second.long_;
        if (longs->size() <= index)
            if (auto own = record_.allText.find(textLan()); own != record_.allText.end()) longs = &own->second.long_;
        if (longs->size() > index) {
            isLong = false;
            const auto& lines = record_.allText[textLan()].lines;
            if (index < lines.size())
                if (const auto* d = lines[index]->ext<BoxLine>(); d && d->sideAct) d->sideAct();
            return (*longs)[index];
        }
    }
    return text->second.map[index];
}

void Box::read(engine::Node& line, const cueTimes::Reading& reading) {
    const auto [first, count] = reading;
    const std::vector<double>* c = cues();
    const auto t = tag();
    // first counts from 1 and the cue at first + count must exist, as it marks the end. With three
    // cues {2, 1} is the last single reading that fits, and {3, 1} is refused.
    if (!c || first < 1 || count < 1 || first + count > static_cast<int>(c->size())) {
        note("reading {" + std::to_string(first) + ", " + std::to_string(count) + "} lies outside the " +
            std::to_string(c ? c->size() : 0) + " cues of " + voiceLan() + ": nothing plays");
        return;
    }
    if (!t) {
        note("page " + std::to_string(N_) + " has no clip in " + voiceLan());
        return;
    }
    const double seek = cueAt(static_cast<std::size_t>(first - 1));
    const double duration = cueAt(static_cast<std::size_t>(first + count - 1)) - seek;
    // The channel is stopped before the new seek and duration are set, and the old highlight is
    // wiped without waiting for the poll.
    if (const int ch = channel()) hub_.rt.audio().stop(ch);
    textColor();
    if (const auto* d = line.ext<BoxLine>()) nowLan = d->lan;
    hub_.soundAll.seek[*t] = seek;
    hub_.soundAll.duration[*t] = duration;
    if (sounds_.makeSound) sounds_.makeSound(*t, std::nullopt);
    // The poll takes the position as seek plus the time since this moment, so both are set
    // together with the play. Zeroing the two counters holds back the highlight and further taps
    // for the first polls.
    follow_channel_add = seek;
    follow_channel = hub_.rt.now();
    step_channel = 0;
    safeWait = 0;
    safeTapGap = 0;
    const auto* d = line.ext<BoxLine>();
    note("seek " + std::to_string(std::lround(seek)) + " / duration " + std::to_string(std::lround(duration)) +
        " / sentence " + std::to_string(d ? d->num : 0));
    if (d && d->addAct) d->addAct();
}

void Box::say_autoClick(int sentence) {
    note("autoClick is activated");
    const auto& lines = record_.allText[textLan()].lines;
    const auto index = static_cast<std::size_t>(sentence - 1);
    if (index >= lines.size()) {
        note("sentence " + std::to_string(sentence) + " has no line in " + textLan());
        return;
    }
    auto reading = readingOf(sentence);
    if (!reading) {
        note("sentence " + std::to_string(sentence) + " has no reading");
        return;
    }
    read(*lines[index], *reading);
}

// Drops the sentences still to come, so the schedule cannot cut into a reading the user asked for.
// A sentence already playing is stopped by read, not here.
void Box::say_autoClick_cancel() {
    const auto text = record_.allText.find(voiceLan());
    const std::size_t count = text == record_.allText.end() ? 0 : text->second.map.size();
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string name = "sayAutoClick_" + std::to_string(i) + "ID";
        if (!hub_.timerStash.has(name)) continue;
        hub_.timerStash.cancel(name);
        note("say_autoClick_cancel : " + std::to_string(i));
    }
}

void Box::say(engine::Node& line) {
    if (hub_.reading.autoRead_rock || hub_.reading.menuShow_rock) {
        engine::logLine("textBox_2", "cannot touch");
        return;
    }
    // check_channel raises this count every 10 ms and each reading zeroes it, so a tap is refused
    // for about 100 ms after a reading starts.
    if (safeTapGap < safeTapGapLimit) {
        engine::logLine("textBox_2", "avoid sound error");
        return;
    }
    const auto* d = line.ext<BoxLine>();
    if (!d) return;
    auto reading = readingOf(d->num);
    if (!reading) {
        engine::logLine("textBox_2", "sentence " + std::to_string(d->num) + " has no reading");
        return;
    }
    read(line, *reading);
}

void Box::say_onPress(const std::shared_ptr<engine::Node>& line, int touchId) {
    // The flag has to be set before say, since readingOf looks at it to choose the long entry.
    longSay(hub_) = true;
    say_autoClick_cancel();
    say(*line);
    // Without the focus, lifting the finger later does nothing in say_ready; otherwise it would
    // start a second reading.
    if (auto* d = line->ext<BoxLine>()) d->isFocus = false;
    hub_.rt.input().releaseFocus(touchId);
}

// Handles all phases of a touch on a line. The touch state is kept on the sentence's first line,
// so its continuation lines share one focus and one repeat delay.
bool Box::say_ready(const std::shared_ptr<engine::Node>& target, const engine::TouchEvent& e) {
    using Phase = engine::TouchEvent::Phase;
    BoxLine& t = target->ensureExt<BoxLine>();
    auto lineNode = t.sentence.lock();
    if (!lineNode) lineNode = target;
    BoxLine& d = lineNode->ensureExt<BoxLine>();
    if (e.phase == Phase::Began) {
        hub_.aniTouch_holdTime = 0;
        const double now = hub_.rt.now();
        bool accepted = d.touchAvail;
        if (accepted && d.gotDelay) {
            d.rapidGap = now - *d.gotDelay;
            // A press counts only when more than rapidDelay has passed since the last accepted
            // one. After a press at 0 ms, one at 600 is refused and one at 1100 passes, because a
            // refused press does not move gotDelay.
            accepted = d.rapidGap > d.rapidDelay;
        }
        if (!accepted) {
            engine::logLine("textBox_2", "cannot touch this button now / rapidGap : " + std::to_string(std::lround(d.rapidGap)));
            return true;
        }
        d.gotDelay = now;
        d.isFocus = true;
        d.buttonCheck = 0;
        hub_.rt.input().setFocus(target, e.id);
        hub_.timerStash.cancel("say_onPressID");
        if (hub_.reading.readStyle != ReadStyle::Auto) {
            std::weak_ptr<engine::Node> weakLine = lineNode;
            const int id = e.id;
            // If the finger is still down after 500 ms, the long reading starts without waiting
            // for the release.
            after("say_onPressID", 500, [this, weakLine, id] {
                if (auto l = weakLine.lock()) say_onPress(l, id);
            });
        }
        return true;
    }
    if (!d.isFocus) return true;
    if (e.phase == Phase::Moved) {
        // Counts move events, not distance: past awayActGap of them the touch is taken as a drag
        // and its release reads nothing.
        if (++d.buttonCheck > hub_.awayActGap) {
            d.isFocus = false;
            hub_.rt.input().releaseFocus(e.id);
        }
        return true;
    }
    // Ended or cancelled.
    if (hub_.aniTouch_holdTime > hub_.aniTouch_holdTime_limit) {
        engine::logLine("textBox_2", "long say is detected");
        longSay(hub_) = true;
    }
    hub_.timerStash.cancel("say_onPressID");
    // A cancelled touch only gives back its focus; a release reads the sentence, and in the Auto
    // style neither does.
    if (hub_.reading.readStyle != ReadStyle::Auto && e.phase == Phase::Ended) {
        say_autoClick_cancel();
        say(*lineNode);
    }
    d.isFocus = false;
    hub_.rt.input().releaseFocus(e.id);
    return true;
}

void Box::check_autoPlay() {
    // The start is set 500 ms ahead to match the delay given to makeSound below, so the position
    // stays negative until the clip is due.
    follow_channel = hub_.rt.now() + 500;
    follow_channel_add = 0;
    step_channel = 0;
    safeWait = 0;
    safeTapGap = 0;
    const auto t = tag();
    if (!t) {
        note("page " + std::to_string(N_) + " has no clip in " + voiceLan());
        return;
    }
    // A seek and duration left by an earlier sentence would otherwise still be stored for this
    // clip, which is to be heard whole.
    hub_.soundAll.seek.erase(*t);
    hub_.soundAll.duration.erase(*t);
    // The start delay, the clip and a 500 ms tail: a clip of 9000 ms ends the page at 10000. An
    // unknown length counts as 0.
    const double T = clipLength().value_or(0) + 500 + 500;
    note("check_autoPlay : " + std::to_string(std::lround(T)));
    if (sounds_.makeSound) sounds_.makeSound(*t, 500);
    endAt(T);
}

void Box::check_channel() {
    ++safeTapGap;
    const int ch = channel();
    // While the clip is silent every poll restores the plain colours, which is how the highlight
    // goes out at the end of a reading.
    if (ch == 0 || !hub_.rt.audio().isChannelPlaying(ch)) {
        textColor();
        return;
    }
    ++safeWait;
    const double p = follow_channel_add + (hub_.rt.now() - follow_channel);
    if (const std::vector<double>* c = cues())
        for (std::size_t i = 0; i < c->size(); ++i)
            if ((*c)[i] + safeGap < p) step_channel = static_cast<int>(i) + 1;
    // A reading that starts at cue 2000 would show sentence 1 until the position passes 2020.
    // Waiting for more than five playing polls, about 60 ms, skips that moment.
    if (safeWait > safeWaitLimit) textColor(step_channel);
    else note("safeWait : " + std::to_string(safeWait));
}

// Repaints every line in its own colour or black, then highlights sentence n. No n, or 0, only
// clears.
void Box::textColor(std::optional<int> n) {
    const std::string lan = textLan();
    auto it = record_.allText.find(lan);
    if (it == record_.allText.end()) return;
    const auto& lines = it->second.lines;
    for (const auto& sentence : lines)
        for (const auto& l : linesOf(sentence)) {
            const auto* d = l->ext<BoxLine>();
            if (d && d->haveFillColor) paint(*l, (*d->haveFillColor)[0], (*d->haveFillColor)[1], (*d->haveFillColor)[2], 1);
            else paint(*l, 0, 0, 0, 1);
        }
    const auto now = record_.allText.find(nowLan);
    const std::size_t count = now == record_.allText.end() ? 0 : now->second.lines.size();
    // n must fit both the language last read and the one shown, as they can differ in their number
    // of lines.
    if (!n || *n < 1 || static_cast<std::size_t>(*n) > count || static_cast<std::size_t>(*n) > lines.size()) return;
    for (const auto& l : linesOf(lines[static_cast<std::size_t>(*n - 1)]))
        paint(*l, hub_.narration.soundPick_1, hub_.narration.soundPick_2, hub_.narration.soundPick_3, hub_.narration.soundPick_4);
}

std::shared_ptr<Box> make(Hub& hub, engine::Group& sceneGroup, int N, cueTimes::PageRecord record, PageSounds sounds) {
    auto box = std::make_shared<Box>(hub, N, std::move(record), std::move(sounds));
    sceneGroup.ensureExt<BoxHolder>().box = box;
    std::weak_ptr<Box> weak = box;
    // This entry stays in the hub under the page number; once the page's view and its box are
    // gone, calling it does nothing.
    hub.textBox_use_go[N] = [weak] {
        if (auto b = weak.lock()) b->check_autoPlay();
    };
    // Called here and not in the constructor, because weak_from_this gives an empty pointer until
    // a shared_ptr owns the box.
    box->prepare_text();
    hub.timerStash.put("check_channelID", hub.rt.timers().every(10, [weak] {
        if (auto b = weak.lock()) b->check_channel();
    }, 0, std::static_pointer_cast<engine::Node>(sceneGroup.shared_from_this())));
    return box;
}

}  // namespace fablorin::textBox_2
