// `recorderBox`: per-page tape recorders. A tape belongs to the page shown:
// on every page it holds its own file "t_<page>_<tape>.wav" and its value in
// the settings key "tapes" ({"t_<page>": [value by tape]}): 0 empty, else the
// narration language it was recorded in (1 ch, 2 en, 3 ko, 4 vn). A tap
// records, ends the recording, plays or stops; a long press asks to erase.
// No page loads the tapes in this build; the "tapes" scene shows three.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Display.h"
#include "platform/Timers.h"
#include "platform/audio/Audio.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::recorderBox {

// The file ending of recordings on this platform; the engine records WAV everywhere.
std::string init_record(Hub& hub);

// A tape's value for a narration language: 1 ch, 2 en, 3 ko, 4 vn; 0 for another.
int languageValue(const std::string& lan);
// The page's list of count values from the settings value of "tapes"; a value
// missing or out of range reads 0 (empty).
std::vector<int> pageList(const nlohmann::ordered_json& tapes, int page, int count);

struct Tape {
    std::shared_ptr<engine::Group> group;
    int child_num = 0;
    std::string tape_status = "waitToMove";  // waitToRecord, nowRecording, waitToPlay, nowPlaying
    std::string sound_name;
    // Badges by value: the empty box, then ch, en, ko, vn; the highlight apart.
    std::array<std::shared_ptr<engine::Image>, 5> reIn_items_lan;
    std::shared_ptr<engine::Image> btn_effect;
    // Push buttons: stop, play, record, the recording mark.
    std::array<std::shared_ptr<engine::Image>, 4> reIn_items_push;
    engine::TimerHandle pressID;
    double pressedAt = 0;
    bool longPushed = false;
};

class Tapes {
public:
    static constexpr int kStop = 0, kPlay = 1, kRecord = 2, kMark = 3;
    explicit Tapes(Hub& hub) : hub_(hub) {}
    ~Tapes();
    Tapes(const Tapes&) = delete;
    Tapes& operator=(const Tapes&) = delete;

    // Builds tape number child().size() + 1 into parent, placed from (x, y).
    Tape& prepare(engine::Group& parent, float x, float y);
    // Sets every tape from the shown page's list, made with zeros when missing.
    void setUp();
    void show(bool on);
    // Reading stops: a tape that records ends and keeps its language.
    void stopRecording();
    void tap(Tape& t);
    void erase(Tape& t);
    const std::vector<std::unique_ptr<Tape>>& child() const { return child_; }

private:
    void touch(Tape& t, const engine::TouchEvent& e);
    void push(Tape& t, int which);
    void badge(Tape& t, int value, float alpha);
    void toWaitToPlay(Tape& t);
    void finishRecording(Tape& t);
    void stopOthers(Tape& self);
    void saveValue(int tape, int value);
    std::string fileOf(const Tape& t) const;
    int narrationValue();

    Hub& hub_;
    std::vector<std::unique_ptr<Tape>> child_;
    engine::SoundId sound_rec_;
    int rec_playNow_childNum_ = 0;
    engine::TimerHandle rec_playing_stopID_;
};

}  // namespace fablorin::recorderBox
