// The pager's text model, the layout of one step, the cut at a sentence
// boundary, the paging controls and the removal of a frame's layout.
#include "kelpmorBase/text/textDevider.h"

#include <algorithm>

#include "kelpmorBase/animation/aniTouchData.h"
#include "kelpmorBase/page/commonFuncs_touch.h"
#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin::textDevider {
namespace {

void say(const std::string& message) { engine::logLine("textDevider", message); }

// The scale is multiplied in so that word sizes share the units of the frame area, whose width and
// height are scaled too; the wrap and overflow tests compare the two directly.
engine::Vec2 measured(Hub& hub, const engine::Text& word) {
    const State& s = state(hub);
    if (s.measure) return s.measure(word);
    return {word.measuredWidth() * word.xScale, word.measuredHeight() * word.yScale};
}

// The frame's text area: left, top, width and height on the screen.
struct Area {
    float left = 0, top = 0, W = 0, H = 0;
};
// Takes the node's x and y as the centre of its box: x 200, width 100 and xScale 2 give W 200 and
// left 100. A node that is not a Shape has no area, and callers must then stop before laying
// anything out.
std::optional<Area> areaOf(const engine::Node& node) {
    const auto* shape = dynamic_cast<const engine::Shape*>(&node);
    if (!shape) return std::nullopt;
    const float W = shape->width * shape->xScale, H = shape->height * shape->yScale;
    return Area{node.x - W / 2, node.y - H / 2, W, H};
}

// Any value other than "center" and "right", a misspelt one included, falls back to left.
engine::Text::Align alignOf(const std::string& align) {
    if (align == "center") return engine::Text::Align::Center;
    if (align == "right") return engine::Text::Align::Right;
    return engine::Text::Align::Left;
}

// The background is a separate display object, so it has to be moved with the word; both are
// anchored top-left and can take the same coordinates.
void place(engine::Text& word, float x, float y) {
    word.x = x;
    word.y = y;
    if (auto* b = word.ext<WordBackground>(); b && b->bg) {
        b->bg->x = x;
        b->bg->y = y;
    }
}

// Removing the word alone would leave its rectangle on the page, as the rectangle is not a child
// of the word.
void removeWord(engine::Text& word) {
    if (auto* b = word.ext<WordBackground>(); b && b->bg) b->bg->removeSelf();
    word.removeSelf();
}

// An absent key gives nullopt, which lets layoutStep fall back to the style-wide value with
// value_or.
template <class Map, class Key>
auto entry(const Map& map, const Key& key) -> std::optional<typename Map::mapped_type> {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

std::string joined(const std::vector<std::string>& pieces, const std::string& between) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += between;
        out += pieces[i];
    }
    return out;
}

// The button starts hidden and checkBtns decides when it shows. Its name matters: textCont reads
// "prev" from it to choose the direction. The touch closures hold hub by reference, so the hub
// must outlive the button.
std::shared_ptr<engine::Image> stepButton(Hub& hub, engine::Group& group, const std::string& file,
                                          const std::string& name, float x, float y, engine::Node& frame) {
    auto b = engine::newImageRect(&group, hub.rt.files().path(file, engine::Folder::Resource), 50, 24);
    b->name = name;
    b->x = x;
    b->y = y;
    b->isVisible = false;
    // shared_from_this needs a frame already owned by a shared_ptr. The link is weak, so a button
    // does not keep its frame alive.
    b->ensureExt<FrameLink>().frame = frame.shared_from_this();
    b->ensureExt<TapHooks>().touch_act = [&hub](engine::Node&, const engine::TouchEvent& e) { textCont(hub, e); };
    b->addTouchListener([&hub](const engine::TouchEvent& e) { return CF::aniTouch_base(hub, e); });
    return b;
}

}  // namespace

State& state(Hub& hub) { return hub.moduleStates.ensure<State>(); }

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    // An empty separator would be found at the same place again and again, and the loop below
    // would not advance.
    if (separator.empty()) return {text};
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    // The rest after the last separator is pushed even when empty, so the result has at least one
    // piece: "a||b||" gives "a", "b" and "".
    out.push_back(text.substr(from));
    return out;
}

std::shared_ptr<engine::Text> newText(const WordSpec& spec) {
    auto word = std::make_shared<engine::Text>();
    word->setText(spec.text);
    word->fontFile = spec.font;
    word->fontSize = spec.fontSize;
    word->align = alignOf(spec.align);
    word->setFillColor(spec.color[0], spec.color[1], spec.color[2], 1);
    word->anchorX = 0;
    word->anchorY = 0;
    // Text, font and size must be set before this point, because the rectangle takes its size from
    // the measured word. It is also created before the word is inserted, which keeps it
    // underneath.
    if (spec.bg) {
        auto bg = engine::newRect(spec.group, 0, 0, word->measuredWidth(), word->measuredHeight());
        bg->anchorX = 0;
        bg->anchorY = 0;
        bg->setFillColor(1, 1, 1, 0.1f);
        word->ensureExt<WordBackground>().bg = bg;
    }
    if (spec.group) spec.group->insert(word);
    place(*word, spec.x, spec.y);
    return word;
}

// Builds the sentence list, then flattens it into texts and the parallel index pack. It appends to
// pack, so the caller must have cleared it; newTexts does.
void gatherSentences(Hub& hub, Frame& f) {
    const State& s = state(hub);
    const std::vector<std::string>* passages = nullptr;
    if (auto it = s.textAll.find(s.textLan); it != s.textAll.end()) passages = &it->second;

    std::vector<std::string> sentences;
    if (f.isBoard) {
        // Joining with the sentence separator makes each passage end a sentence end too, and
        // numbering runs on across passages: {"A b||C", "D"} gives sentences 1 to 3.
        if (passages && !passages->empty()) sentences = split(joined(*passages, "||"), "||");
    } else if (f.isTranslate) {
        sentences = {f.pickTexts};
    } else if (passages && f.textPart >= 1 && f.textPart <= static_cast<int>(passages->size())) {
        sentences = split((*passages)[static_cast<std::size_t>(f.textPart - 1)], "||");
    } else {
        say("no passage " + std::to_string(f.textPart) + " in " + s.textLan + ": the frame stays empty");
    }
    f.howmanySentences = static_cast<int>(sentences.size());
    // One pack entry goes in per blank-separated piece, so pack has as many entries as pickWords
    // finds in texts. "Hi you" and "Go" give pack {1, 1, 2} and texts "Hi you Go". Changing either
    // separator alone would shift words onto wrong sentences.
    for (std::size_t k = 0; k < sentences.size(); ++k)
        for (std::size_t n = split(sentences[k], " ").size(); n > 0; --n) f.pack.push_back(static_cast<int>(k) + 1);
    f.texts = joined(sentences, " ");
}

// Both bounds count from 1 and are inclusive, and they are clamped to the text: "a b c" with 2 and
// 9 gives "b" and "c".
std::vector<std::string> pickWords(const std::string& text, int first, int last) {
    const std::vector<std::string> words = split(text, " ");
    std::vector<std::string> out;
    for (int g = std::max(first, 1); g <= last && g <= static_cast<int>(words.size()); ++g)
        out.push_back(words[static_cast<std::size_t>(g - 1)]);
    return out;
}

// Lays out step textStep word by word until the text or the step's known range ends, or a word
// passes the bottom edge. The last case hands over to cutLastSentence, which fixes where the step
// ends. The caller clears the previous step's words first.
void layoutStep(Hub& hub, engine::Node& node) {
    Frame& f = node.ensureExt<Frame>();
    auto group = f.group.lock();
    const auto area = areaOf(node);
    if (!group || !area) return;
    // Plain names: lambdas below capture them.
    const float left = area->left, top = area->top, W = area->W, H = area->H;
    f.haveNextLine = false;

    const int k = f.textStep;
    // Only one step is added here, so textStep may be at most one past the computed steps;
    // textCont keeps to that by moving one at a time. If the step before ended at word 12, this
    // one starts at 13.
    if (static_cast<int>(f.textGap.size()) < k) {
        const int first = k == 1 ? 1 : f.textGap[static_cast<std::size_t>(k - 2)].last.value_or(0) + 1;
        f.textGap.push_back({first, std::nullopt});
    }
    Frame::Step& step = f.textGap[static_cast<std::size_t>(k - 1)];
    const int total = static_cast<int>(f.pack.size());
    // Without words the step is closed at 0 and marked as the last, so "next" cannot go past it.
    if (total == 0) {
        step.last = 0;
        f.lastStep = k;
        return;
    }
    const int first = step.first;
    // A step seen before has its last word stored and gets just its own words again. A new step
    // tries the whole remaining text and is cut when it overflows.
    const std::vector<std::string> words = pickWords(f.texts, first, step.last.value_or(total));
    const StyleRecord& st = f.thisData;
    const StyleRecord::Specific& sd = st.specificData;

    float lineX = 0, lineY = 0, indent = 0, extraGap = 0, previousH = 0;
    for (int i = 1; i <= static_cast<int>(words.size()); ++i) {
        const int g = first + i - 1;
        const int s = f.pack[static_cast<std::size_t>(g - 1)];
        // True for the first word of a sentence, found by comparing with the sentence of the word
        // before; g == 1 is tested first to keep the index in range.
        const bool opens = g == 1 || f.pack[static_cast<std::size_t>(g - 2)] != s;

        const float size = entry(sd.fontSize, s).value_or(st.fontSize);
        const StyleRecord::Rgb color = entry(sd.color, s).value_or(st.color);
        const bool justDown = entry(sd.justDown, s).value_or(st.justDown);
        auto word = newText({group.get(), words[static_cast<std::size_t>(i - 1)], left, top, st.font, size, color,
                             st.align, st.bg});
        f.box.push_back(word);
        const engine::Vec2 m = measured(hub, *word);
        const float w = m.x, h = m.y;

        float X = left + lineX;
        if (!sd.xs.empty() && opens) {
            if (auto xs = entry(sd.xs, s)) {
                if (*xs == 0) X += (W - w) / 2;
                else indent = *xs;
            }
        } else {
            indent = 0;
        }
        // The extra gap counts only if the sentence's first word itself starts a new line; the
        // next word of the sentence clears it.
        if (!sd.ys.empty() && opens) {
            if (auto ys = entry(sd.ys, s)) extraGap = *ys;
        } else {
            extraGap = 0;
        }
        // lineX already includes the blank after the word, and so does the wrap test: with W 100,
        // a word ending at 96 and sw 5, lineX is 101 and the word moves down.
        lineX = X - left + w + st.sw;
        // The drop uses the height of the word before, as this word is not placed yet: previousH
        // 20, sh 4 and extraGap 6 move the line down by 30.
        auto newLine = [&] {
            X = left + indent;
            lineX = indent + w + st.sw;
            lineY += previousH + st.sh + extraGap;
        };
        if (justDown && i > 1 && opens) newLine();
        if (i > 1 && lineX > W) newLine();

        const float Y = top + lineY;
        place(*word, X, Y);
        // Places gather over the steps visited; a word laid out again keeps its first entry.
        f.put.try_emplace(g, Frame::Place{X, Y, w, h});
        // The word is already in box and put when it is tested, because cutLastSentence removes it
        // from both by its position i.
        if (Y + h > top + H) {
            cutLastSentence(f, i);
            checkBtns(f);
            return;
        }
        if (g == total) {
            step.last = g;
            f.lastStep = k;
        }
        previousH = h;
    }
}

// Word i of the step overflowed; its sentence is taken back to its first word and left to the next
// step. With first 11, i 8 and a sentence starting at word 15, from is 5, words 15 to 18 go and
// last becomes 14.
void cutLastSentence(Frame& f, int i) {
    f.haveNextLine = true;
    Frame::Step& step = f.textGap[static_cast<std::size_t>(f.textStep - 1)];
    const int first = step.first;
    auto sentenceOf = [&](int word) { return f.pack[static_cast<std::size_t>(first + word - 2)]; };
    const int s = sentenceOf(i);
    int from = i;
    while (from > 1 && sentenceOf(from - 1) == s) --from;
    // A sentence taller than the empty frame: the step keeps what fits of it,
    // and at least its first word, so that the pages go on through the text.
    if (from == 1) from = std::max(i, 2);
    // Going backwards keeps the positions of the words still to be removed valid while box
    // shrinks.
    for (int word = i; word >= from; --word) {
        removeWord(*f.box[static_cast<std::size_t>(word - 1)]);
        f.box.erase(f.box.begin() + (word - 1));
        f.put.erase(first + word - 1);
    }
    step.last = first + from - 2;
    // Reached when the text's final word opens the step and is itself too tall: it is kept, and
    // nothing follows.
    if (*step.last == static_cast<int>(f.pack.size())) {
        f.haveNextLine = false;
        f.lastStep = f.textStep;
    }
}

// Hides the controls, then shows those that apply, so it can be called after any change of step.
// On a middle step both buttons show, and the line appears with either of them.
void checkBtns(Frame& f) {
    engine::logLine("checkBtns", std::to_string(f.textGap.size()) + " " + std::to_string(f.textStep));
    for (engine::Node* n : {static_cast<engine::Node*>(f.btn_left.get()), static_cast<engine::Node*>(f.btn_right.get()),
                            static_cast<engine::Node*>(f.btn_line.get())})
        if (n) n->isVisible = false;
    // A step laid out again from its bounds is not cut, yet text may follow it
    // (the last step computed, when it was cut the first time).
    const Frame::Step* shown = f.textStep >= 1 && f.textStep <= static_cast<int>(f.textGap.size())
                                   ? &f.textGap[static_cast<std::size_t>(f.textStep - 1)]
                                   : nullptr;
    const bool textFollows = shown && shown->last && *shown->last < static_cast<int>(f.pack.size());
    const bool later = f.haveNextLine || f.textStep < static_cast<int>(f.textGap.size()) || textFollows;
    if (later) {
        if (f.btn_right) f.btn_right->isVisible = true;
        if (f.btn_line) f.btn_line->isVisible = true;
    }
    if (f.textStep > 1) {
        if (f.btn_left) f.btn_left->isVisible = true;
        if (f.btn_line) f.btn_line->isVisible = true;
    }
}

// textGap and put are left alone, so a step can be laid out again from its stored bounds.
void clearWords(Frame& f) {
    for (const auto& word : f.box) removeWord(*word);
    f.box.clear();
}

// Goes from the button through its link to the frame, and does nothing if the frame is gone or no
// longer laid out.
void textCont(Hub& hub, const engine::TouchEvent& event) {
    if (!event.target) return;
    const auto* link = event.target->ext<FrameLink>();
    auto node = link ? link->frame.lock() : nullptr;
    Frame* f = node ? node->ext<Frame>() : nullptr;
    if (!f || !f->laidOut) return;
    f->textStep += event.target->name == "prev" ? -1 : 1;
    // The words of step 1 are still on the screen, so the step number is put back and nothing is
    // redrawn.
    if (f->textStep <= 0) {
        engine::logLine("textCont", "this is first step");
        f->textStep = 1;
        return;
    }
    // lastStep is unset until a layout has reached the end of the text; until then going forward
    // is not limited here.
    if (f->lastStep && f->textStep > *f->lastStep) {
        f->textStep = *f->lastStep;
        engine::logLine("textCont", "this is last step");
    } else {
        clearWords(*f);
        layoutStep(hub, *node);
    }
    checkBtns(*f);
}

// Resets the frame's paging state, builds the hidden controls and shows step 1. An earlier layout
// is removed before the checks, so a frame that fails them ends up without text.
void newTexts(Hub& hub, const StyleRecord& style, engine::Node& node) {
    Frame& f = node.ensureExt<Frame>();
    if (f.laidOut) removeBoard(hub, node);
    auto group = f.thisGroup.lock();
    const auto area = areaOf(node);
    if (!group || !area) {
        say("frame " + node.name + " has no group or no box: nothing laid out");
        return;
    }
    // The style and links are stored in the frame because later steps are laid out from them,
    // without the caller.
    f.thisData = style;
    f.group = f.thisGroup;
    f.boardGroup = f.thisBoardGroup;
    f.board = f.thisBoard;
    f.translate = f.thisTranslate;
    f.box.clear();
    f.put.clear();
    f.pack.clear();
    f.textGap.clear();
    f.howmanySentences.reset();
    f.lastStep.reset();
    f.haveNextLine = false;
    f.textStep = 1;

    gatherSentences(hub, f);

    const float x = node.x, bottom = area->top + area->H;
    // The controls must exist before layoutStep runs, since a cut there calls checkBtns, which
    // skips missing ones and would leave them hidden.
    f.btn_left = stepButton(hub, *group, "imgAdd/main/textCont_left.png", "prev", x - 50, bottom + 12, node);
    f.btn_right = stepButton(hub, *group, "imgAdd/main/textCont_right.png", "next", x + 50, bottom + 12, node);
    f.btn_line = engine::newLine(group.get(), {{x - area->W / 4, bottom - 3}, {x + area->W / 4, bottom - 3}}, 3,
                                 {0.7f, 0.7f, 0.7f, 0.5f});
    f.btn_line->isVisible = false;
    f.laidOut = true;

    layoutStep(hub, node);
    listen(hub, node);
}

// laidOut makes a second call harmless. The words and controls are taken off the display before
// the frame lets go of its pointers; pack, textGap and put stay until the next newTexts clears
// them.
void removeBoard(Hub&, engine::Node& node) {
    Frame* f = node.ext<Frame>();
    if (!f || !f->laidOut) return;
    clearWords(*f);
    for (engine::Node* n : {static_cast<engine::Node*>(f->btn_left.get()), static_cast<engine::Node*>(f->btn_right.get()),
                            static_cast<engine::Node*>(f->btn_line.get())})
        if (n) n->removeSelf();
    f->btn_left.reset();
    f->btn_right.reset();
    f->btn_line.reset();
    f->lastStep.reset();
    // 0 stands for no listener, so the id is reset once the listener is removed.
    if (f->listening) node.removeListener(f->listening);
    f->listening = 0;
    f->laidOut = false;
}

}  // namespace fablorin::textDevider
