// `recorderBox_2`: the recording panel at the right edge of the overlay. The
// reader records their own reading of the open book (five recordings a book),
// lists the recordings by the page they began on, plays one back on the
// recordings channel and deletes it.
//
// Controls only ask for a state (`status`); a 10 ms poll runs the handler of
// each new state, and pauses while no state waits and nothing records. The
// panel keeps the settings it read when built and writes the book's entry of
// "record_data" at every save point: a book's entry made, the list opened, a
// recording ended, the newest recording first played, a recording deleted.
// Recordings are the reader's own: a damaged entry is replaced without
// touching a file, a whole recording no entry lists is listed again when its
// book is taken, and any other file in a recording's name is kept aside
// before a recording would take it.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kelpmorBase/recording/recordData.h"
#include "platform/Display.h"
#include "platform/Timers.h"
#include "platform/audio/Audio.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::recorderBox_2 {

class Panel {
public:
    explicit Panel(Hub& hub);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // The panel's display group (the overlay's `recin_g_2`).
    const std::shared_ptr<engine::Group>& group() const { return group_; }

    // Works on book b from now on: its entry (made when missing), the list
    // refreshed in place; a running recording ends and playback stops.
    void resetRecord(int b);
    // Asks for "idle" and ends recording and playback at once.
    void clearRecord();

    const std::string& status() const { return status_; }
    const std::string& status_now() const { return status_now_; }
    const recordData::Entry& entry() const { return work_; }
    int book() const { return book_; }
    int record_nowPlayCount() const { return nowPlayCount_; }
    bool recording() const { return recordingNumber_ != 0; }
    // The named display objects: btn_record, r_btn_add, r_btn_slot_1 .. 5, r_btn_play, ...
    engine::Node& object(const std::string& name) const { return *objects_.at(name); }
    // The label of slot k (1 to 5).
    engine::Text& label(int k) const { return *labels_[static_cast<std::size_t>(k - 1)]; }
    // The strips: "list", "play", "record".
    engine::Group& strip(const std::string& name) const;
    // For tests: runs between a recording's two writes (its file, then the
    // settings), where a kill would stop it: after the file landed, and after
    // a deletion's settings before its file goes.
    std::function<void()> betweenWrites;

private:
    friend std::shared_ptr<Panel> move(Hub& hub);
    void build();
    void makeObjects();
    void wireControls();
    void ask(const std::string& state);
    void poll();
    void slide(engine::Group& g, float y);
    void slot_check(bool slideIn, bool slideAtAll);

    void status_closing(bool listIn);
    void status_recording();
    void status_play();
    void status_pause();
    void status_resume();
    void status_stop();

    void beginRecording();
    // True when the reader was told of a take kept under its temp's name
    // (not told when tell is false: the app is ending).
    bool endRecording(bool tell = true);
    void stopPlayback();
    void btn_delete();
    void save();
    void saveToDisk();  // save, and wait until the settings are on disk
    void takeBook(int b);
    // False when a file is in the way and could not be moved: the number is not to be recorded on.
    bool keepAside(int number);
    // A free name "<book>_<n>.kept.wav", ".kept2.wav" ...; tried from count `from` on (1: no
    // count), which is left past the name given, so a run of names costs no search again.
    std::string keptPath(int number, int& from) const;
    std::map<int, std::string> completeCutShort();
    void settleUnlisted(const std::map<int, std::string>& completed);
    std::string noteOf(int number) const;
    void setPlaying(bool playing);
    void showSeconds();
    void blink();
    std::string fileOf(int number) const;
    std::string pathOf(int number) const;
    double nowSeconds() const;

    Hub& hub_;
    std::shared_ptr<engine::Group> group_, g_record_, g_slots_, g_btns_, g_btns_r_;
    std::map<std::string, engine::NodePtr> objects_;
    std::array<std::shared_ptr<engine::Text>, recordData::kSlots> labels_;
    std::shared_ptr<engine::Text> time_;

    recordData::Json records_;  // the loaded settings' "record_data"
    recordData::Entry work_;    // the working entry of book_
    int book_ = 1;
    std::string status_ = "idle", status_now_ = "wait";
    int nowPlayCount_ = 1;
    int recordingNumber_ = 0;  // the file number being recorded into; 0: none
    double recordStartPoint_ = 0;
    engine::SoundId recordPlayThis_;
    long secondsFrom_ = 0;  // the seconds' beat: this frame, then every kSecondsFrames
    engine::TimerHandle statusCheck_, blink_, channelCheck_;
};

// Builds the panel, starts its timers and installs the hub's `resetRecord`
// and `clearRecord`; the overlay keeps the result for the run.
std::shared_ptr<Panel> move(Hub& hub);

}  // namespace fablorin::recorderBox_2
