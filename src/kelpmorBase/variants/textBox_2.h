// `textBox_2`: the earlier page narration box. A page has one clip per
// narration language that holds all its sentences, and a cue list gives the
// sentences' starts in it. The box makes the page's lines touchable, reads a
// sentence by playing the clip from its cue for its length, reads the page
// sentence after sentence on a timed schedule, reads the whole clip for the
// starter it registers (hub.textBox_use_go[N]), turns the page or asks the
// end-of-book question when automatic reading ends, and highlights the
// sentence being read by following the clip's play time with a 10 ms poll.
//
// The clip plays on the channel its preloaded entry has (sounds.h); the
// poll, the stop before a reading and the language text box watch that
// channel. A reading whose cues lie outside the cue list prints a line and
// plays nothing. The clip bounds the table: a cue past the clip's end counts
// as its end, and a row with more sentences than the page shows is read up
// to the page's last sentence. Text and narration languages are the settings "text" and
// "voice" as the store holds them in memory, or "en" on an English-only page.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/variants/cueTimes.h"
#include "platform/Display.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::textBox_2 {

// What the box keeps on a line (and its continuation lines).
struct BoxLine final : engine::NodeExtension {
    int num = 0;
    std::string lan;
    std::optional<std::array<float, 3>> haveFillColor;  // its own colour; none: black
    std::function<void()> addAct, sideAct;
    bool touchAvail = true;
    double rapidDelay = 1000;
    std::optional<double> gotDelay;
    double rapidGap = 0;
    int buttonCheck = 0;
    bool isFocus = false;
    std::weak_ptr<engine::Node> sentence;  // of a continuation line or cover: its sentence's line
};

// What the box asks of its page: the tag of a page sound by name, and a
// play of a soundAll entry after a delay.
struct PageSounds {
    std::function<std::optional<int>(const std::string& name)> soundTag;
    std::function<void(int tag, std::optional<double> delay)> makeSound;
};

class Box : public std::enable_shared_from_this<Box> {
public:
    Box(Hub& hub, int N, cueTimes::PageRecord record, PageSounds sounds);

    void prepare_text();
    void textColor(std::optional<int> n = std::nullopt);
    void say(engine::Node& line);
    void say_autoClick_cancel();
    void say_autoClick_move();
    void say_autoClick(int sentence);
    bool say_ready(const std::shared_ptr<engine::Node>& line, const engine::TouchEvent& e);
    void check_autoPlay();
    void check_channel();

    // The languages as the box reads them now.
    std::string textLan() const;
    std::string voiceLan() const;
    // The narration language's clip: its soundAll tag and its channel (0: none).
    std::optional<int> tag() const;
    int channel() const;

    // State of the current reading.
    std::string nowLan = "en";
    double follow_channel = 0, follow_channel_add = 0;
    int step_channel = 0;
    double safeGap = 20;
    int safeWait = 0, safeWaitLimit = 5;
    int safeTapGap = 0, safeTapGapLimit = 10;

private:
    std::optional<cueTimes::Reading> readingOf(int sentence);
    void read(engine::Node& line, const cueTimes::Reading& reading);
    const std::vector<double>* cues() const;
    // Cue i of the narration language, no later than the clip's end.
    double cueAt(std::size_t i) const;
    // The narration clip's length in ms; nothing while it is not loaded.
    std::optional<double> clipLength() const;
    void after(const std::string& name, double ms, std::function<void()> fn);
    void endAt(double T);
    void say_onPress(const std::shared_ptr<engine::Node>& line, int touchId);

    Hub& hub_;
    int N_;
    cueTimes::PageRecord record_;
    PageSounds sounds_;
};

// Makes the box for page N from its cue record, keeps it with the page's
// view, registers its whole-clip starter, makes the lines touchable and
// starts the highlight poll.
std::shared_ptr<Box> make(Hub& hub, engine::Group& sceneGroup, int N, cueTimes::PageRecord record, PageSounds sounds);

// Whether the next reading is a long reading (a long press set it).
bool& longSay(Hub& hub);

}  // namespace fablorin::textBox_2
