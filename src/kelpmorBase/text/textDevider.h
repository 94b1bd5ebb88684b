// `textDevider` (TD): the word-by-word text pager. It lays the text of a
// frame (a rectangle on a page) out one text object per word, wraps the words
// itself, packs whole sentences into steps (the screenfuls of one frame) and
// pages through them with a "prev" and a "next" button under the frame. A tap
// on a word reads its sentence from a clip on channel 23 and colours it red
// until the clip ends; the board shows every passage at once, and a tap on a
// board sentence shows its Korean sentence in the translation panel.
//
// The client sets the texts, languages and frames in the pager's hub record
// (`state`) and each frame's own fields in its `Frame` record, then calls
// `newTexts` for every frame in passage order; to change the language or the
// style it calls `removeBoard` and `newTexts` again, and `removeBoard` for
// every frame (and `sayHold`) when its page closes.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelpmorBase/shell/styleSet.h"
#include "platform/Display.h"
#include "platform/Records.h"
#include "platform/audio/Audio.h"

namespace fablorin {

struct Hub;

namespace textDevider {

// The channel of the sentence clips.
inline constexpr int kSayChannel = 23;

// The pieces of text between the occurrences of separator (matched as literal
// text): n occurrences give n + 1 pieces, empty pieces kept. An empty
// separator gives the whole text as one piece.
std::vector<std::string> split(const std::string& text, const std::string& separator);

// The pager's hub record: the client's texts, languages and frames, and the
// clip playing.
struct State final : engine::Record {
    // Per language code, the passages (from 1 at [0]): sentences split by "||", words by " ".
    std::map<std::string, std::vector<std::string>> textAll;
    std::string textLan = "en", voiceLan = "en";
    std::vector<engine::NodePtr> frames;  // frame i shows passage i
    std::optional<int> sayLine;           // the channel of the clip last started
    engine::SoundId sayLineGet;           // the loaded clip
    // The displayed size of a word object (tests give a fixed one).
    std::function<engine::Vec2(const engine::Text&)> measure;
};
State& state(Hub& hub);

// A link to a frame record, on the objects that name one: the step buttons,
// the client's board and close controls, and the board itself.
struct FrameLink final : engine::NodeExtension {
    std::weak_ptr<engine::Node> frame;
};

// The pager's fields of a frame: a display object whose box is the text area.
struct Frame final : engine::NodeExtension {
    // Set by the client (the board's and the translation panel's by the pager).
    std::string name;  // prefix of the sentence clips; key of the colour poll
    std::weak_ptr<engine::Group> thisGroup, thisBoardGroup;
    std::weak_ptr<engine::Node> thisBoard, thisTranslate;
    int textPart = 1;  // the passage shown
    bool isBoard = false, isTranslate = false;
    std::string pickTexts;  // the translation panel's sentence
    int pickSay = 0;        // the translation panel's sentence number

    // Set by newTexts and the layout.
    StyleRecord thisData;
    std::weak_ptr<engine::Group> group, boardGroup;
    std::weak_ptr<engine::Node> board, translate;
    bool laidOut = false;
    std::string texts;      // the sentences joined by one blank
    std::vector<int> pack;  // word index g (from 1 at [0]) to its sentence
    std::optional<int> howmanySentences;
    struct Step {
        int first = 1;
        std::optional<int> last;
    };
    std::vector<Step> textGap;  // steps computed so far (step k at [k - 1])
    int textStep = 1;
    std::optional<int> lastStep;
    bool haveNextLine = false;
    std::vector<std::shared_ptr<engine::Text>> box;  // the words of the step shown
    struct Place {
        float x = 0, y = 0, width = 0, height = 0;  // putX, putY, putWidth, putHeight
    };
    std::map<int, Place> put;  // by word index
    std::shared_ptr<engine::Image> btn_left, btn_right;
    std::shared_ptr<engine::Line> btn_line;
    engine::ListenerId listening = 0;
};

// A word's background rectangle (styles with `bg`).
struct WordBackground final : engine::NodeExtension {
    std::shared_ptr<engine::Rect> bg;
};

// ---- layout and paging ----

struct WordSpec {
    engine::Group* group = nullptr;
    std::string text;
    float x = 0, y = 0;
    std::string font;
    float fontSize = 23;
    StyleRecord::Rgb color{0, 0, 0};
    std::string align = "left";
    bool bg = false;
};
// One single-line word object anchored at its top-left corner at (x, y),
// over its background when bg is set.
std::shared_ptr<engine::Text> newText(const WordSpec& spec);

// Lays the frame's text out from its first step (a frame laid out already is removed first).
void newTexts(Hub& hub, const StyleRecord& style, engine::Node& frame);
// Removes the frame's words and controls, unsets lastStep and stops its
// listening for touches; a frame without a layout is left as it is.
void removeBoard(Hub& hub, engine::Node& frame);
// The touch action of "prev" and "next"; the target is the button.
void textCont(Hub& hub, const engine::TouchEvent& event);

// Within the module.
void gatherSentences(Hub& hub, Frame& f);
std::vector<std::string> pickWords(const std::string& text, int first, int last);
void layoutStep(Hub& hub, engine::Node& frame);
void cutLastSentence(Frame& f, int i);
void checkBtns(Frame& f);
void clearWords(Frame& f);

// ---- sentence tap, board and translation ----

// Stops the sentence clip and releases it.
void sayHold(Hub& hub);
// The client's board control: shows the board of the target's frame with every passage.
void call_board(Hub& hub, const engine::TouchEvent& event);
// The board's close control: removes the board's and the translation's words, hides the board.
void close_board(Hub& hub, const engine::TouchEvent& event);

// Within the module.
std::optional<int> hitSentence(const engine::TouchEvent& event);
void restoreColors(engine::Node& frame);
void pressSentence(Hub& hub, const engine::TouchEvent& event);
void tapSentence(Hub& hub, const engine::TouchEvent& event);
void playSentenceClip(Hub& hub, const std::string& base);
void startColorPoll(Hub& hub, engine::Node& frame);
void showTranslation(Hub& hub, const engine::TouchEvent& event);
// Hooks a laid-out frame to the sentence taps and its colour poll.
void listen(Hub& hub, engine::Node& frame);

}  // namespace textDevider

namespace TD = textDevider;

}  // namespace fablorin
