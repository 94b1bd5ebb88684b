/*
 * Runs a page's tapes, small recorders that each hold one clip and show the narration language it
 * was made under. prepare builds the tapes, and setUp then gives them their state from the
 * settings key "tapes", so it has to follow the last prepare. From there touch sorts presses into
 * tap and erase, and tape_status decides what a tap does: waitToRecord, nowRecording, waitToPlay,
 * nowPlaying and back to waitToPlay. The tapes share one playing channel, one loaded clip and one
 * end timer. File names and stored values depend on the current page at the moment of the call.
 */
#include "kelpmorBase/recording/recorderBox.h"

#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/JsonNumber.h"
#include "platform/Log.h"

namespace fablorin::recorderBox {
namespace {

using Json = nlohmann::ordered_json;
// The place in this list plus 1 is the value stored in the settings and the index of the badge
// picture, so "en" is 2. Reordering it would change the meaning of saved values.
constexpr std::array<const char*, 4> kLanguages{"ch", "en", "ko", "vn"};
constexpr double kLongPushMs = 500;

void say(const std::string& line) { engine::logLine("recorderBox", line); }

std::string pageKey(int page) { return "t_" + std::to_string(page); }

}  // namespace

std::string init_record(Hub& hub) {
    const engine::SystemInfo& info = hub.rt.system().info;
    // An unknown platform is only logged; the file style is the same for all.
    if (info.environment != "simulator" && info.platform != "ios" && info.platform != "android")
        say("Unknown OS " + info.platform);
    hub.narration.recordFileStyle = ".wav";
    return hub.narration.recordFileStyle;
}

int languageValue(const std::string& lan) {
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (lan == kLanguages[i]) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<int> pageList(const Json& tapes, int page, int count) {
    // The result has exactly count values whatever the settings hold: missing, non-integer or out
    // of range items read as 0, and surplus ones are dropped. With count 3, a stored [2, 9] gives
    // {2, 0, 0}.
    std::vector<int> values(static_cast<std::size_t>(std::max(count, 0)), 0);
    if (!tapes.is_object() || !tapes.contains(pageKey(page))) return values;
    const Json& list = tapes[pageKey(page)];
    if (!list.is_array()) return values;
    for (std::size_t i = 0; i < values.size() && i < list.size(); ++i)
        if (const auto n = list[i].is_number_integer() ? engine::integerFrom<int>(list[i]) : std::nullopt;
            n && *n >= 0 && *n <= 4)
            values[i] = *n;
    return values;
}

Tapes::~Tapes() {
    // The timer callbacks capture this and references to tapes, so they must not outlive the
    // object.
    engine::Timers& timers = hub_.rt.timers();
    timers.cancel(rec_playing_stopID_);
    for (const auto& t : child_) timers.cancel(t->pressID);
}

Tape& Tapes::prepare(engine::Group& parent, float x, float y) {
    // Each tape has its own heap allocation, so the reference the touch listener captures stays
    // valid when child_ grows and moves its pointers.
    auto tape = std::make_unique<Tape>();
    Tape& t = *tape;
    t.child_num = static_cast<int>(child_.size()) + 1;
    t.group = engine::newGroup(&parent);
    t.group->name = "tape_" + std::to_string(t.child_num);
    const float ox = x + 310, oy = y + 320;
    auto image = [&](const std::string& name, const std::string& file, float w, float h, float dx, float dy, bool app = false) {
        auto img = app ? overlay::appImage(hub_, file, w, h, ox + dx, oy + dy)
                       : overlay::docImage(hub_, "imgAdd/mainUI/" + file, w, h, ox + dx, oy + dy);
        img->name = name;
        t.group->insert(img);
        return img;
    };
    image("recIn_rec", "push_rec.png", 41, 42, 29, 24)->isVisible = false;
    image("recIn_trash", "push_trash.png", 41, 42, 74, 24)->isVisible = false;
    // The order matters: badge uses the stored value as index here, with 0 for the empty box and 1
    // to 4 matching kLanguages.
    t.reIn_items_lan = {image("recIn_box", "recIn_box.png", 81, 81, 51, 97), image("recIn_ch", "lan_ch.png", 81, 81, 51, 97),
                        image("recIn_en", "lan_en.png", 81, 81, 51, 97), image("recIn_ko", "lan_ko.png", 81, 81, 51, 97),
                        image("recIn_vn", "imgAdd/main/lan_vn.png", 81, 81, 51, 97, true)};
    t.btn_effect = image("recIn_effect", "btn_effect.png", 89, 86, 51, 97);
    t.reIn_items_push = {image("recIn_stop", "push_stop.png", 41, 42, 51, 97), image("recIn_play", "push_play.png", 41, 42, 51, 97),
                         image("recIn_rec_2", "push_rec.png", 41, 42, 51, 97),
                         image("recIn_rec_blink", "push_rec.png", 41, 42, 51, 97)};
    badge(t, 0, 1);
    t.btn_effect->alpha = 0;
    push(t, -1);
    auto area = engine::newRect(t.group.get(), ox + 51, oy + 97, 81, 81);
    area->name = "recIn_touch";
    area->isVisible = false;
    // The area is invisible, so it must be made hit testable explicitly to receive touches.
    area->isHitTestable = true;
    area->addTouchListener([this, &t](const engine::TouchEvent& e) {
        touch(t, e);
        return true;
    });
    // It shrinks about its badge.
    t.group->pivot = {ox + 51, oy + 97};
    t.group->x = ox + 51;
    t.group->y = oy + 97;
    t.group->alpha = 0;
    t.group->xScale = t.group->yScale = 0.7f;
    child_.push_back(std::move(tape));
    return t;
}

// ---- looks ----

void Tapes::push(Tape& t, int which) {
    // The index follows the order filled in prepare: stop, play, record, blinking record. A value
    // outside 0 to 3, such as -1, hides all four.
    for (int i = 0; i < 4; ++i) t.reIn_items_push[static_cast<std::size_t>(i)]->isVisible = i == which;
}

void Tapes::badge(Tape& t, int value, float alpha) {
    for (int i = 0; i < 5; ++i) t.reIn_items_lan[static_cast<std::size_t>(i)]->alpha = i == value ? alpha : 0;
}

std::string Tapes::fileOf(const Tape& t) const {
    // Page 7, tape 2 and style ".wav" give "t_7_2.wav". The style is the one init_record puts on
    // the hub.
    return "t_" + std::to_string(hub_.reading.curPage) + "_" + std::to_string(t.child_num) + hub_.narration.recordFileStyle;
}

int Tapes::narrationValue() {
    const Json settings = useJson::read(hub_);
    return languageValue(settings.value("voice", std::string()));
}

void Tapes::saveValue(int tape, int value) {
    // The whole object is read, changed for this page and put back, so the values of other pages
    // survive.
    Json tapes = useJson::read(hub_).value("tapes", Json::object());
    if (!tapes.is_object()) tapes = Json::object();
    std::vector<int> list = pageList(tapes, hub_.reading.curPage, static_cast<int>(child_.size()));
    list[static_cast<std::size_t>(tape - 1)] = value;
    tapes[pageKey(hub_.reading.curPage)] = list;
    useJson::put(hub_, "tapes", tapes);
}

// ---- set-up ----

void Tapes::setUp() {
    const Json tapes = useJson::read(hub_).value("tapes", Json::object());
    // A page seen for the first time gets a stored list of zeros. The local copy is not updated,
    // but pageList reads a missing page as zeros too, so both agree.
    if (!tapes.is_object() || !tapes.contains(pageKey(hub_.reading.curPage))) {
        Json all = tapes.is_object() ? tapes : Json::object();
        all[pageKey(hub_.reading.curPage)] = std::vector<int>(child_.size(), 0);
        useJson::put(hub_, "tapes", all);
    }
    const std::vector<int> values = pageList(tapes, hub_.reading.curPage, static_cast<int>(child_.size()));
    for (const auto& t : child_) {
        const int v = values[static_cast<std::size_t>(t->child_num - 1)];
        t->sound_name = fileOf(*t);
        t->btn_effect->alpha = 0;
        badge(*t, v, 1);
        // Any value but 0 means the tape has a recording, so it starts out ready to play.
        push(*t, v == 0 ? kRecord : kPlay);
        t->tape_status = v == 0 ? "waitToRecord" : "waitToPlay";
    }
}

void Tapes::show(bool on) {
    for (const auto& t : child_) t->group->alpha = on ? 1 : 0;
}

// ---- actions ----

void Tapes::toWaitToPlay(Tape& t) {
    // Changes only the looks and the status; a caller that interrupts a clip has to stop the
    // channel itself.
    push(t, kPlay);
    t.btn_effect->alpha = 0;
    t.tape_status = "waitToPlay";
}

void Tapes::finishRecording(Tape& t) {
    // The language is read again when the recording ends, so the value saved is the voice set at
    // that time, not at the start.
    const int v = narrationValue();
    (void)hub_.rt.recorder().stop();
    saveValue(t.child_num, v);
    badge(t, v, 1);
    toWaitToPlay(t);
}

void Tapes::stopOthers(Tape& self) {
    for (const auto& other : child_) {
        // The tape being tapped is left out, since its looks have already been set for the new
        // action.
        if (other.get() == &self) continue;
        if (other->tape_status == "nowPlaying") {
            toWaitToPlay(*other);
            hub_.rt.audio().stop(hub_.narration.rec_channel);
        }
    }
}

void Tapes::stopRecording() {
    for (const auto& t : child_)
        if (t->tape_status == "nowRecording") finishRecording(*t);
}

void Tapes::tap(Tape& t) {
    if (t.tape_status == "waitToRecord") {
        const int v = narrationValue();
        t.btn_effect->alpha = 1;
        badge(t, v, 0.5f);
        push(t, kMark);
        stopOthers(t);
        // Another tape's recording is ended and saved before the recorder starts again. This tape
        // is not caught by it, because its status turns to nowRecording only after a successful
        // start.
        stopRecording();
        t.sound_name = fileOf(t);
        engine::Status started = hub_.rt.recorder().start(hub_.rt.files().path(t.sound_name, engine::Folder::Documents));
        // After a failed start the looks go back to an empty tape; the status is still
        // waitToRecord, so the next tap tries again.
        if (!started) {
            say("cannot record " + t.sound_name + ": " + started.error());
            t.btn_effect->alpha = 0;
            badge(t, 0, 1);
            push(t, kRecord);
            return;
        }
        t.tape_status = "nowRecording";
    } else if (t.tape_status == "nowRecording") {
        finishRecording(t);
    } else if (t.tape_status == "waitToPlay") {
        t.btn_effect->alpha = 1;
        push(t, kStop);
        stopOthers(t);
        engine::Audio& audio = hub_.rt.audio();
        audio.dispose(sound_rec_);
        t.sound_name = fileOf(t);
        auto stream = audio.loadStream(hub_.rt.files().path(t.sound_name, engine::Folder::Documents));
        sound_rec_ = stream ? stream.value() : engine::SoundId{};
        // If loading or playing fails, ms stays 0 and the timer returns the tape to waitToPlay
        // without delay.
        double ms = 0;
        if (stream && audio.play(sound_rec_, {.channel = hub_.narration.rec_channel})) ms = audio.getDuration(sound_rec_).valueOr(0);
        // Without this, the end timer of an earlier clip could cut short the playing state of the
        // new one.
        hub_.rt.timers().cancel(rec_playing_stopID_);
        rec_playing_stopID_ = hub_.rt.timers().after(ms, [this] {
            // The tape is looked up when the timer fires and its status is checked, because
            // stopping a clip does not cancel the timer. A 3000 ms clip stopped after 1000 ms
            // still gets its callback at 3000, which then finds waitToPlay and does nothing.
            if (rec_playNow_childNum_ < 1 || rec_playNow_childNum_ > static_cast<int>(child_.size())) return;
            Tape& playing = *child_[static_cast<std::size_t>(rec_playNow_childNum_ - 1)];
            if (playing.tape_status == "nowPlaying") toWaitToPlay(playing);
        });
        rec_playNow_childNum_ = t.child_num;
        t.tape_status = "nowPlaying";
    } else if (t.tape_status == "nowPlaying") {
        toWaitToPlay(t);
        hub_.rt.audio().stop(hub_.narration.rec_channel);
    }
}

void Tapes::erase(Tape& t) {
    if (!hub_.services.pop) {
        say("no popup service for the erase question");
        return;
    }
    Hub& hub = hub_;
    // The style and both answers are set before pop_show, so the popup opens with this tape's
    // question.
    hub.overlay.pop_style = "alert_record";
    hub.ops.pop_act = [this, &t, &hub] {
        // Erasing stores 0 and resets the tape but leaves the sound file in place; the next
        // recording on this tape uses the same name.
        saveValue(t.child_num, 0);
        t.tape_status = "waitToRecord";
        badge(t, 0, 1);
        push(t, kRecord);
        hub.services.pop->pop_hide();
    };
    hub.ops.pop_cancel_act = [&hub] { hub.services.pop->pop_hide(); };
    hub.services.pop->pop_show();
}

// A press of over 500 ms erases; a shorter one taps, however far the finger moved.
void Tapes::touch(Tape& t, const engine::TouchEvent& e) {
    using P = engine::TouchEvent::Phase;
    engine::Timers& timers = hub_.rt.timers();
    // A tape in this status ignores touches altogether.
    if (t.tape_status == "waitToMove") return;
    if (e.phase == P::Began) {
        // With the focus on the touch area, the end of the press still arrives here after the
        // finger has left it.
        hub_.rt.input().setFocus(t.group->findByName("recIn_touch"), e.id);
        hub_.TBT.cancelAllTransitions(*t.group);
        t.longPushed = false;
        t.pressedAt = hub_.rt.now();
        // The press timer is paused between presses and resumed by the next one; a new one is made
        // only if none is active.
        if (timers.isActive(t.pressID)) {
            timers.resume(t.pressID);
        } else {
            t.pressID = timers.every(10, [this, &t] {
                // longPushed lets one press ask only once, though the timer keeps ticking every 10
                // ms. A press begun at 1000 asks at the first tick after 1500.
                if (t.longPushed || hub_.rt.now() - t.pressedAt <= kLongPushMs) return;
                t.longPushed = true;
                erase(t);
            }, 0, t.group);
        }
    } else if (e.phase == P::Ended || e.phase == P::Cancelled) {
        timers.pause(t.pressID);
        // A cancelled press, or one that has already raised the erase question, does not count as
        // a tap.
        if (e.phase == P::Ended && !t.longPushed) tap(t);
        hub_.rt.input().releaseFocus(e.id);
    }
}

}  // namespace fablorin::recorderBox
