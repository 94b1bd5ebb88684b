#include "kelpmorBase/recording/recorderBox_2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "kelpmorBase/page/overlayParts.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/spaceAlert.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/FileWriter.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/WavWriter.h"

namespace fablorin::recorderBox_2 {
namespace {

using engine::Folder;
using overlay::appImage;

constexpr float kX = 1208;
constexpr std::array<float, recordData::kSlots> kSlotY{139, 215, 291, 367, 443};
constexpr float kListOut = -480, kStripOut = -330;
constexpr double kSlideMs = 300;
constexpr const char* kDir = "imgAdd/main/record/";
constexpr long kSecondsFrames = 2;  // a recording's seconds are shown anew every second frame

void say(const std::string& name, const std::string& line = "") { engine::logLine(name, line.empty() ? name : line); }

// A sound file with something to play (the recorder leaves none with nothing in it).
bool wholeRecording(const std::string& path) {
    if (!engine::Files::existsAt(path)) return false;
    const auto ms = engine::audioFileDurationMs(path);
    return ms && ms.value() > 0;
}

}  // namespace

Panel::Panel(Hub& hub) : hub_(hub) {}

// A recording still running when the app ends is completed and kept.
Panel::~Panel() {
    endRecording(false);
    for (engine::TimerHandle t : {statusCheck_, blink_, channelCheck_}) hub_.rt.timers().cancel(t);
}

engine::Group& Panel::strip(const std::string& name) const {
    if (name == "list") return *g_slots_;
    if (name == "play") return *g_btns_;
    return *g_btns_r_;
}

std::string Panel::fileOf(int number) const { return recordData::fileName(book_, number, hub_.narration.recordFileStyle); }
std::string Panel::pathOf(int number) const { return hub_.rt.files().path(fileOf(number), Folder::Documents); }
// A recording's file and its listing change in two steps (the file, then the
// settings); a note beside the file, written first and removed last, tells
// the next start what a kill between the two cut short.
std::string Panel::noteOf(int number) const { return fileOf(number) + ".note"; }
double Panel::nowSeconds() const { return std::floor(hub_.rt.now() / 1000); }

// ---- build ----

void Panel::makeObjects() {
    group_ = engine::newGroup();
    group_->name = "recin_g_2";
    g_record_ = engine::newGroup(group_.get());
    g_record_->name = "g_record";
    for (auto* g : {&g_slots_, &g_btns_, &g_btns_r_}) *g = engine::newGroup(g_record_.get());
    g_slots_->name = "g_slots";
    g_btns_->name = "g_btns";
    g_btns_r_->name = "g_btns_r";

    auto add = [this](engine::Group& g, const std::string& name, const std::string& file, float w, float h, float x,
                      float y, float alpha = 1) {
        auto img = appImage(hub_, kDir + file, w, h, x, y);
        img->name = name;
        img->alpha = alpha;
        g.insert(img);
        objects_[name] = img;
        return img;
    };
    add(*g_slots_, "r_slot_back", "back_2.png", 76, 479, 1207, 239.5f, 0.7f);
    add(*g_slots_, "r_btn_add", "btn_add.png", 74, 70, kX, kSlotY[0]);
    for (int k = 1; k <= recordData::kSlots; ++k)
        add(*g_slots_, "r_btn_slot_" + std::to_string(k), "btn_slots.png", 74, 70, kX, kSlotY[k - 1]);
    const std::string font = hub_.texts.font_family.count("en") ? hub_.texts.font_family["en"].normal : hub_.texts.fontChoose;
    for (int k = 1; k <= recordData::kSlots; ++k) {
        auto t = engine::newText(g_slots_.get(), "", kX, kSlotY[k - 1], 0, font, 18, engine::Text::Align::Center);
        t->name = "hasName_" + std::to_string(k);
        t->setFillColor(1, 1, 1, 1);
        labels_[static_cast<std::size_t>(k - 1)] = t;
    }
    add(*g_btns_, "r_btn_back", "back.png", 59, 332, kX, 130, 0.7f);
    add(*g_btns_, "r_btn_delet", "btn_delet.png", 61, 61, kX, 263);
    add(*g_btns_, "r_btn_play", "btn_play.png", 61, 61, kX, 135);
    add(*g_btns_, "r_btn_stop", "btn_stop.png", 61, 61, kX, 199);
    add(*g_btns_, "r_btn_pause", "btn_pause.png", 61, 61, kX, 135);
    add(*g_btns_r_, "r_btn_back_r", "back.png", 59, 332, kX, 130, 0.7f);
    add(*g_btns_r_, "r_btn_rec", "btn_rec.png", 61, 63, kX, 199);
    add(*g_btns_r_, "r_recording", "recording.png", 55, 18, 1206, 122);
    time_ = engine::newText(g_btns_r_.get(), "s", 1206, 142, 50, font, 18, engine::Text::Align::Right);
    time_->name = "r_recording_time";
    time_->setFillColor(0.6f, 0.6f, 0.6f, 1);
    objects_["r_recording_time"] = time_;
    auto toggle = add(*group_, "btn_record", "p2_btn_record.png", 90, 90, kX, 62);

    // The window shows the strips where they stand when in, so a strip that is out is
    // neither seen nor touched; the toggle lies outside it.
    const std::string mask = hub_.rt.files().path(std::string(kDir) + "mask_record.png", Folder::Resource);
    for (const auto& g : {g_record_, g_slots_, g_btns_, g_btns_r_}) {
        g->setMask(mask, 1280, 800);
        g->mask->x = 640;
        g->mask->y = 400;
    }
    if (!hub_.app.isDemo) group_->y = 100;
    for (const auto& g : {g_slots_, g_btns_, g_btns_r_}) hub_.TBT.ready(*g);
}

void Panel::wireControls() {
    using E = const engine::TouchEvent&;
    overlay::onTap(hub_, object("btn_record"), [this](E) {
        if (status_ == "ready") {
            ask("idle");
        } else {
            ask("ready");
            save();
        }
    });
    overlay::onTap(hub_, object("r_btn_add"), [this](E) { ask("recording"); });
    for (int k = 1; k <= recordData::kSlots; ++k)
        overlay::onTap(hub_, object("r_btn_slot_" + std::to_string(k)), [this, k](E) {
            slide(*g_slots_, kListOut);
            nowPlayCount_ = k;
            ask("play");
        });
    overlay::onTap(hub_, object("r_btn_rec"), [this](E) {
        nowPlayCount_ = work_.howMany;
        ask("play");
    });
    overlay::onTap(hub_, object("r_btn_play"), [this](E) {
        if (status_ == "play") ask("pause");
        else if (status_ == "pause") ask("resume");
        else if (status_ == "stop") ask("play");
    });
    overlay::onTap(hub_, object("r_btn_pause"), [this](E) { ask("pause"); });
    overlay::onTap(hub_, object("r_btn_stop"), [this](E) { ask("stop"); });
    overlay::onTap(hub_, object("r_btn_delet"), [this](E) { btn_delete(); });
}

void Panel::build() {
    records_ = useJson::readAfter(hub_, "project", hub_.content.projectName).value("record_data", recordData::Json());
    if (!records_.is_array() || records_.size() != recordData::kBooks)
        records_ = recordData::Json(std::vector<int>(recordData::kBooks, 0));
    makeObjects();
    takeBook(hub_.reading.shelveNum);
    nowPlayCount_ = 1;
    status_ = "idle";
    status_now_ = "wait";
    wireControls();
    slot_check(true, true);
    slide(*g_btns_, kStripOut);
    engine::Timers& timers = hub_.rt.timers();
    // The poll runs while it has something to do (see poll()); a state asked for wakes it.
    statusCheck_ = timers.every(10, [this] { poll(); }, 0, group_);
    secondsFrom_ = std::lround(timers.now() / engine::Runtime::kFrameMs) + kSecondsFrames;
    // The seconds and the blink are seen only while the record strip is in: out of
    // sight they change nothing, so a still page draws no frame.
    blink_ = timers.every(1500, [this] {
        if (recordingNumber_ != 0) blink();
    }, 0, group_);
}

void Panel::showSeconds() { time_->setText(std::to_string(static_cast<long>(nowSeconds() - recordStartPoint_)) + "s"); }

void Panel::blink() {
    overlay::play(hub_, object("r_recording"),
                  {{.t = 1000, .a = 1.0f, .e = "outQuad"}, {.t = 500, .d = 1000, .a = 0.1f, .e = "outQuad"}});
}

std::shared_ptr<Panel> move(Hub& hub) {
    auto panel = std::make_shared<Panel>(hub);
    panel->build();
    std::weak_ptr<Panel> weak = panel;
    hub.ops.resetRecord = [weak](int b) {
        if (auto p = weak.lock()) p->resetRecord(b);
    };
    hub.ops.clearRecord = [weak] {
        if (auto p = weak.lock()) p->clearRecord();
    };
    return panel;
}

// ---- the book's entry ----

// A recording still running is not saved: its file exists only once it ends.
void Panel::save() {
    recordData::Entry saved = work_;
    if (recordingNumber_ != 0) {
        --saved.howMany;
        saved.mark(recordingNumber_) = {};
    }
    records_[static_cast<std::size_t>(book_ - 1)] = saved.toJson();
    useJson::put(hub_, "record_data", records_);
}

// The settings may be written off the event loop: a step that must follow the
// listing on disk (a note's removal, a file's) waits for it.
void Panel::saveToDisk() {
    save();
    hub_.rt.writer().flush();
}

void Panel::takeBook(int b) {
    book_ = std::clamp(b, 1, recordData::kBooks);
    recordData::Json& value = records_[static_cast<std::size_t>(book_ - 1)];
    auto parsed = recordData::parse(value);
    if (parsed && parsed.value()) {
        work_ = *parsed.value();
    } else {
        if (!parsed)
            say("recorderBox_2", "record_data of book " + std::to_string(book_) + " is damaged (" + parsed.error() +
                                     ": " + value.dump() + "); a new entry is made, the recordings' files stay");
        work_ = {};
        save();
    }
    settleUnlisted(completeCutShort());
    for (int k = work_.howMany + 1; k <= recordData::kSlots; ++k) {
        const std::string name = fileOf(work_.numberAt(k));
        if (hub_.rt.files().exists(name, Folder::Documents))
            say("recorderBox_2", name + " is listed nowhere in record_data and is no whole recording; kept");
    }
    // Temp files of the notes that a kill cut short.
    for (int n = 1; n <= recordData::kSlots; ++n)
        for (const auto& gone : engine::Files::removeStaleTempsOf(hub_.rt.files().path(noteOf(n), Folder::Documents)))
            say("recorderBox_2", "removed " + gone + ", left by a note that was cut short");
}

// The temp of a recording that a kill (or a crash, a power cut) cut short holds what was
// recorded: its header is completed and it takes its number's file, to be listed as a
// recording that ended unlisted; with its number listed or its file there, it is kept
// aside. An empty temp, or one with no header of ours, goes; one that cannot be opened or
// written stays as it is. Returns the numbers completed, with their temps.
std::map<int, std::string> Panel::completeCutShort() {
    // Headers first, then one sync of their disk, then the names: a power cut in between
    // leaves temps to complete again, never a named file with a header not on disk.
    std::vector<std::pair<int, std::string>> whole;
    for (int n = 1; n <= recordData::kSlots; ++n) {
        for (const auto& temp : engine::Files::staleTempsOf(pathOf(n), ".rec")) {
            const std::string from = hub_.rt.files().path(temp, Folder::Documents);
            const auto frames = engine::WavWriter::complete(from, false);
            if (!frames && frames.failure().code != 0) {
                say("recorderBox_2", temp + " was cut short and cannot be completed (" + frames.error() + "); left as it is");
            } else if (!frames || frames.value() == 0) {
                (void)engine::Files::removeAt(from);
                say("recorderBox_2", "removed " + temp + ", left by a recording that was cut short (" +
                                         (frames ? std::string("nothing recorded") : frames.error()) + ")");
            } else {
                whole.emplace_back(n, temp);
            }
        }
    }
    if (!whole.empty()) engine::Files::syncDiskOf(hub_.rt.files().dir(Folder::Documents));
    std::map<int, std::string> completed;
    std::map<int, int> keptFrom;
    for (const auto& [n, temp] : whole) {
        const std::string from = hub_.rt.files().path(temp, Folder::Documents);
        bool listed = false;
        for (int k = 1; k <= work_.howMany; ++k) listed = listed || work_.numberAt(k) == n;
        const bool vacant = !listed && !completed.count(n) && engine::Files::nothingAt(pathOf(n));
        const std::string to = vacant ? pathOf(n) : keptPath(n, keptFrom.try_emplace(n, 1).first->second);
        std::error_code ec;
        std::filesystem::rename(from, to, ec);
        if (ec) say("recorderBox_2", temp + " was cut short and cannot take its place: " + ec.message() + "; left as it is");
        else if (vacant) completed[n] = temp;
        else say("recorderBox_2", temp + " was cut short with no slot free; kept as " +
                                      std::filesystem::path(to).filename().string());
    }
    return completed;
}

// "<book>_<n>.kept.wav", or with a count where that is taken.
std::string Panel::keptPath(int number, int& from) const {
    const std::string base = std::to_string(book_) + "_" + std::to_string(number) + ".kept";
    auto nameWith = [&](int k) {
        return hub_.rt.files().path(base + (k < 2 ? "" : std::to_string(k)) + hub_.narration.recordFileStyle,
                                    Folder::Documents);
    };
    std::string path = nameWith(from);
    while (!engine::Files::nothingAt(path)) path = nameWith(++from);
    ++from;
    return path;
}

// What a kill or a lost settings write left. A note "gone" (a deletion cut short)
// takes the recording off the list and removes its file. A whole recording that
// no entry lists is listed again, oldest first, with the page its note "page N"
// gives (its file landed, perhaps before its listing, or a kill cut it short: completed),
// else the first page a recording can begin on. Then the notes go.
void Panel::settleUnlisted(const std::map<int, std::string>& completed) {
    bool changed = false;
    std::map<int, int> notedPage;
    std::vector<int> notes;
    for (int n = 1; n <= recordData::kSlots; ++n) {
        auto note = hub_.rt.files().read(noteOf(n), Folder::Documents);
        if (!note) continue;
        notes.push_back(n);
        int page = 0;
        if (note.value() == "gone") {
            for (int k = 1; k <= work_.howMany; ++k)
                if (work_.numberAt(k) == n) {
                    work_.removeSlot(k);
                    changed = true;
                    break;
                }
            if (hub_.rt.files().exists(fileOf(n), Folder::Documents)) (void)hub_.rt.files().remove(fileOf(n), Folder::Documents);
            say("recorderBox_2", fileOf(n) + " was being deleted: deleted");
        } else if (std::sscanf(note.value().c_str(), "page %d", &page) == 1 && page > 0) {
            notedPage[n] = page;
        }
    }
    std::vector<std::pair<std::filesystem::file_time_type, int>> unlisted;
    for (int k = work_.howMany + 1; k <= recordData::kSlots; ++k) {
        const int n = work_.numberAt(k);
        std::error_code ec;
        if (wholeRecording(pathOf(n))) unlisted.emplace_back(std::filesystem::last_write_time(pathOf(n), ec), n);
    }
    std::stable_sort(unlisted.begin(), unlisted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& found : unlisted) {
        const int n = found.second;
        const auto noted = notedPage.find(n);
        const int page = noted != notedPage.end() ? noted->second : recordData::kFirstPage;
        work_.list(n, page);
        changed = true;
        const auto cut = completed.find(n);
        if (cut != completed.end()) {
            say("recorderBox_2", cut->second + " was cut short: completed as " + fileOf(n) + " and listed, page " +
                                     std::to_string(page));
            continue;
        }
        const char* why = noted != notedPage.end() ? " had ended without being listed" : " is listed nowhere in record_data";
        say("recorderBox_2", fileOf(n) + why + ": listed again, page " + std::to_string(page));
    }
    // The listing is on disk before the notes that stand for it go.
    if (changed) saveToDisk();
    for (int n : notes) (void)hub_.rt.files().remove(noteOf(n), Folder::Documents);
}

// A file that no entry lists would be overwritten by the recording about to take
// its number: it is moved to "<book>_<n>.kept.wav", or a free name beside an earlier one.
bool Panel::keepAside(int number) {
    const std::string from = pathOf(number);
    if (!engine::Files::existsAt(from)) return true;
    int count = 1;
    const std::string to = keptPath(number, count);
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    say("recorderBox_2", ec ? fileOf(number) + " is listed nowhere and cannot be moved aside: " + ec.message()
                            : fileOf(number) + " is listed nowhere in record_data; kept as " +
                                  std::filesystem::path(to).filename().string());
    return !ec;
}

// ---- list and strips ----

void Panel::slide(engine::Group& g, float y) { overlay::play(hub_, g, {{.t = kSlideMs, .y = y, .e = "outQuad"}}); }

void Panel::slot_check(bool slideIn, bool slideAtAll) {
    for (int k = 1; k <= recordData::kSlots; ++k) {
        engine::Text& t = label(k);
        t.setText(std::to_string(work_.mark(work_.numberAt(k)).s));
        const bool shown = k <= work_.howMany;
        object("r_btn_slot_" + std::to_string(k)).isVisible = shown;
        t.isVisible = shown;
    }
    if (work_.howMany < recordData::kSlots) {
        engine::Node& add = object("r_btn_add");
        add.y = kSlotY[static_cast<std::size_t>(work_.howMany)];
        add.alpha = 1;
    }
    if (slideAtAll) slide(*g_slots_, slideIn ? 0 : kListOut);
}

void Panel::setPlaying(bool playing) {
    object("r_btn_play").isVisible = !playing;
    object("r_btn_pause").isVisible = playing;
}

// ---- status ----

void Panel::ask(const std::string& state) {
    status_ = state;
    hub_.rt.timers().resumeNow(statusCheck_);
}

// Every frame while a state waits for its handler or a recording runs; then it pauses.
void Panel::poll() {
    // A recording that filled its disk's room ends there, listed, and the reader is told.
    if (recordingNumber_ != 0 && hub_.rt.recorder().outOfRoom()) {
        say("recorderBox_2", fileOf(recordingNumber_) + " filled the free space: ended there");
        const bool told = endRecording();
        ask("ready");
        if (!told) space_alert(hub_);
    }
    if (status_ != status_now_) {
        status_now_ = status_;
        if (status_ == "idle") status_closing(false);
        else if (status_ == "ready") status_closing(true);
        else if (status_ == "recording") status_recording();
        else if (status_ == "play") status_play();
        else if (status_ == "pause") status_pause();
        else if (status_ == "resume") status_resume();
        else if (status_ == "stop") status_stop();
    }
    const long frame = hub_.rt.frameCount();
    if (recordingNumber_ != 0 && frame >= secondsFrom_ && (frame - secondsFrom_) % kSecondsFrames == 0) showSeconds();
    if (recordingNumber_ == 0 && status_ == status_now_) hub_.rt.timers().pause(statusCheck_);
}

// "idle" closes the panel, "ready" shows the list; both end recording and playback.
void Panel::status_closing(bool listIn) {
    say(listIn ? "record_status_ready" : "record_status_idle");
    endRecording();
    stopPlayback();
    slot_check(listIn, true);
    slide(*g_btns_, kStripOut);
    slide(*g_btns_r_, kStripOut);
}

void Panel::status_recording() {
    slide(*g_slots_, kListOut);
    slide(*g_btns_, kStripOut);
    slide(*g_btns_r_, 0);
    beginRecording();
}

void Panel::status_play() {
    endRecording();
    if (work_.howMany == 0 || nowPlayCount_ < 1 || nowPlayCount_ > work_.howMany) {
        ask("ready");
        return;
    }
    recordData::Mark& newest = work_.mark(work_.numberAt(work_.howMany));
    if (newest.e == 0) {
        newest.e = 1;
        save();
    }
    slide(*g_slots_, kListOut);
    slide(*g_btns_r_, kStripOut);
    slide(*g_btns_, 0);
    setPlaying(true);
    stopPlayback();
    engine::Audio& audio = hub_.rt.audio();
    audio.dispose(recordPlayThis_);
    recordPlayThis_ = {};
    const std::string name = fileOf(work_.numberAt(nowPlayCount_));
    say("record_status_play", "record_status_play / sound_name : " + name);
    auto stream = audio.loadStream(pathOf(work_.numberAt(nowPlayCount_)));
    if (stream) {
        recordPlayThis_ = stream.value();
        if (!audio.play(recordPlayThis_, {.channel = hub_.narration.rec_channel})) say("record_status_play", "cannot play " + name);
    }
    channelCheck_ = hub_.rt.timers().every(10, [this] {
        if (hub_.rt.audio().isChannelPlaying(hub_.narration.rec_channel)) return;
        ask("stop");
        hub_.rt.timers().cancel(channelCheck_);
    }, 0, group_);
}

void Panel::status_pause() {
    say("record_status_pause");
    setPlaying(false);
    hub_.rt.timers().pause(channelCheck_);
    hub_.rt.audio().pause(hub_.narration.rec_channel);
}

void Panel::status_resume() {
    say("record_status_resume");
    setPlaying(true);
    hub_.rt.timers().resume(channelCheck_);
    hub_.rt.audio().resume(hub_.narration.rec_channel);
}

void Panel::status_stop() {
    say("record_status_stop");
    setPlaying(false);
    stopPlayback();
}

// ---- recording and playback ----

void Panel::beginRecording() {
    say("record_status_record");
    if (recordingNumber_ != 0 || work_.howMany >= recordData::kSlots) {
        ask("ready");
        return;
    }
    const int n = work_.numberAt(work_.howMany + 1);
    // A new take would replace what stands in its place.
    if (!keepAside(n)) {
        say("record_status_record", "record_status_record : cannot record " + fileOf(n) + ": a file is in its place");
        ask("ready");
        return;
    }
    engine::Status started = hub_.rt.recorder().start(pathOf(n));
    if (!started) {
        // A refused recorder (no microphone, no permission) lists nothing: the list comes back.
        say("record_status_record", "record_status_record : cannot record " + fileOf(n) + ": " + started.error());
        ask("ready");
        if (hub_.rt.recorder().outOfRoom()) space_alert(hub_);
        return;
    }
    say("record_status_record", "record_status_record : " + fileOf(n));
    ++work_.howMany;
    if (work_.mark(n).s == 0) work_.mark(n).s = hub_.reading.curPage - hub_.reading.pageGap;
    // Its page, for a start after a kill that cut it short.
    (void)hub_.rt.files().writeAtomic(noteOf(n), Folder::Documents, "page " + std::to_string(work_.mark(n).s));
    recordingNumber_ = n;
    recordStartPoint_ = nowSeconds();
    showSeconds();
    blink();
}

// However a recording ends, its file is completed and the entry saved; a
// recording that captured nothing is taken off the list and leaves no file.
// One whose file cannot take its name (a full folder, a disk error) is taken
// off the list too, but its sound stays in its temp with its note, and the
// reader is told as for a full disk: the next start completes and lists it.
bool Panel::endRecording(bool tell) {
    if (recordingNumber_ == 0) return false;
    const int n = recordingNumber_;
    recordingNumber_ = 0;
    (void)hub_.rt.files().writeAtomic(noteOf(n), Folder::Documents, "page " + std::to_string(work_.mark(n).s));
    auto stopped = hub_.rt.recorder().stop();
    const std::string kept = stopped ? "" : hub_.rt.recorder().keptTemp();
    if (!stopped) {
        say("recorderBox_2", kept.empty() ? fileOf(n) + " is not kept (" + stopped.error() + "); not listed"
                                          : fileOf(n) + " cannot take its name (" + stopped.error() +
                                                "); its sound stays there, to be listed at the next start");
        --work_.howMany;
        work_.mark(n) = {};
    } else if (betweenWrites) {
        betweenWrites();
    }
    saveToDisk();
    if (!kept.empty()) {
        if (tell) space_alert(hub_);
        return tell;
    }
    (void)hub_.rt.files().remove(noteOf(n), Folder::Documents);
    return false;
}

void Panel::stopPlayback() {
    hub_.rt.timers().cancel(channelCheck_);
    hub_.rt.audio().stop(hub_.narration.rec_channel);
}

void Panel::btn_delete() {
    if (nowPlayCount_ < 1 || nowPlayCount_ > work_.howMany) return;
    stopPlayback();
    const int n = work_.removeSlot(nowPlayCount_);
    ask("ready");
    (void)hub_.rt.files().writeAtomic(noteOf(n), Folder::Documents, "gone");
    saveToDisk();
    std::string order;
    for (int x : work_.orderSet) order += std::to_string(x) + " ";
    say("record_btn_delete", "orderSet : " + order);
    if (betweenWrites) betweenWrites();
    if (!hub_.rt.files().exists(fileOf(n), Folder::Documents)) {
        say("record_btn_delete", "File does not exist : " + fileOf(n));
    } else {
        engine::Status removed = hub_.rt.files().remove(fileOf(n), Folder::Documents);
        say("record_btn_delete", removed ? "File removed" : "File not removed : " + removed.error());
    }
    (void)hub_.rt.files().remove(noteOf(n), Folder::Documents);
}

// ---- hub operations ----

void Panel::resetRecord(int b) {
    endRecording();
    stopPlayback();
    takeBook(b);
    slot_check(false, false);
}

void Panel::clearRecord() {
    say("clearRecord", "clearRecord is activated");
    if (status_ != "idle") ask("idle");
    endRecording();
    stopPlayback();
}

}  // namespace fablorin::recorderBox_2
