/*
 * Turns a page's text file into drawn sentence lines and gives them their touch and scroll
 * behaviour. build runs the chain: loadPack gets the pack, prepare_pack makes the lines and files
 * them in pageObjects under their sentence names, numberSentences gathers these into
 * vars.all_texts, and markTexts covers what is listed there. The order matters, as each step reads
 * what the one before left. pageCont measures the text groups, so it needs them filled. The steps
 * share records hung on the nodes (SentenceLine, LineColour, TextGroupScroll), while decoded files
 * stay in hub.moduleStates, where textAhead leaves packs for loadPack.
 */
#include "kelpmorBase/text/insertText.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/contentFolder.h"
#include "kelpmorBase/services/transitionBox_target.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/text/insertTextIn.h"
#include "kelpmorBase/text/pickText.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/Fonts.h"

namespace fablorin::insertText {
namespace {

using textData::Drive;
using textData::FrameSpec;

void say(const std::string& message) { engine::logLine("insertText", message); }

// Looks the name up without adding it: numberSentences and pageCont probe numbered names until one
// is absent, so a lookup must not create an entry.
engine::NodePtr object(const PageObjects& pageObjects, const std::string& name) {
    auto it = pageObjects.find(name);
    return it == pageObjects.end() ? nullptr : it->second;
}

std::string frameName(int k) { return "frame_" + std::to_string(k); }

// The frame's centre and size on the screen.
std::optional<insertTextIn::FrameBox> boxOf(const engine::NodePtr& frame) {
    // A null frame also ends here, since the cast of a null pointer is null; callers may pass the
    // result of object() unchecked. The scale's sign is dropped, so a mirrored frame (width 300,
    // xScale -0.5) still gives a width of 150.
    auto* shape = dynamic_cast<engine::Shape*>(frame.get());
    if (!shape) return std::nullopt;
    return insertTextIn::FrameBox{frame->x, frame->y, shape->width * std::fabs(frame->xScale),
                                  shape->height * std::fabs(frame->yScale)};
}

engine::Text::Align alignOf(const std::string& a) {
    if (a == "center") return engine::Text::Align::Center;
    if (a == "right") return engine::Text::Align::Right;
    return engine::Text::Align::Left;
}

// A language without fonts gives an empty name; a missing or unknown role falls back to the normal
// font.
std::string fontOf(const Hub& hub, const std::string& lan, const std::optional<std::string>& role) {
    auto it = hub.texts.font_family.find(lan);
    if (it == hub.texts.font_family.end()) return "";
    const FontRoles& f = it->second;
    const std::string r = role.value_or("normal");
    if (r == "title") return f.title;
    if (r == "common") return f.common;
    if (r == "cover") return f.cover;
    return f.normal;
}

// Line i of a frame as drawn, at y, in its own colour.
std::shared_ptr<engine::Text> lineText(const Hub& hub, const FrameSpec& spec, std::size_t i, const std::string& lan,
                                       float y) {
    // i must be valid in drive and lines; the callers' loops check both. The line gets no parent,
    // so the caller decides whether it is placed or only drawn ahead.
    const Drive& p = spec.drive[i];
    auto line = engine::newText(nullptr, spec.lines[i], p.gap_left + p.x, y, p.width,
                                fontOf(hub, lan, spec.thisFont[i]), p.fontSize, alignOf(p.align));
    line->language = textData::languageTag(lan);
    line->name = spec.with[i];
    // The colour is kept on the line as well as applied, because hold_texts reads it back later.
    // The cast comes before the division: in whole numbers 128 / 255 would be 0 instead of about
    // 0.5.
    LineColour& dColour = line->ensureExt<LineColour>();
    dColour.col_1 = static_cast<float>(p.col_1) / 255;
    dColour.col_2 = static_cast<float>(p.col_2) / 255;
    dColour.col_3 = static_cast<float>(p.col_3) / 255;
    line->setFillColor(dColour.col_1, dColour.col_2, dColour.col_3, 1);
    return line;
}

// Adds line i of a frame; lines: the frame's lines so far.
std::shared_ptr<engine::Text> insertLine(Hub& hub, PageObjects& pageObjects, engine::Node& frame,
                                         std::vector<std::shared_ptr<engine::Text>>& lines, const FrameSpec& spec,
                                         std::size_t i, const std::string& lan) {
    // The frame is only a place holder, hidden as soon as it gets its first line; a frame without
    // lines keeps its look.
    if (lines.empty()) {
        frame.isVisible = false;
        frame.alpha = 0.5f;
    }
    const Drive& p = spec.drive[i];
    float y = 0;
    // Only the first line is placed from the frame. With gap_top 10, y 80, gapY 0, fontSize 30 and
    // a common size of 20 it lands at 10 + 80 + 0 + (30 - 26) = 94. An automatic middle replaces
    // the whole sum.
    if (lines.empty()) {
        y = spec.haveAutoMiddle ? *spec.haveAutoMiddle
                                : p.gap_top + p.y + p.gapY + (p.fontSize - 1.3f * hub.narration.commonFontSize);
    } else {
        // Later lines hang on the line before, so their own y and gap_top have no effect: after a
        // first line at 94, gaps of 26 give 120 and 146.
        y = lines.back()->y + p.gapY;
    }
    auto line = lineText(hub, spec, i, lan, y);
    SentenceLine& dLine = line->ensureExt<SentenceLine>();

    // The group must already be in pageObjects. Without it the line keeps no haveGroup, and
    // makeCover later passes it over, so it gets neither cover nor marker.
    if (auto group = std::dynamic_pointer_cast<engine::Group>(object(pageObjects, spec.withG[i]))) {
        group->insert(line);
        dLine.haveGroup = group;
        dLine.haveHeight = p.fontSize;
        dLine.haveGapX = p.gap_left;
    } else {
        say("no text group " + spec.withG[i] + " for \"" + spec.lines[i] + "\"");
    }
    dLine.start_end = spec.start_end[i];
    dLine.dot = spec.dot[i];
    if (spec.comeAlong[i]) dLine.comeAlong = *spec.comeAlong[i];
    lines.push_back(line);
    return line;
}

// Lines sharing a name form one sentence. For the names text_1_en, text_1_en, text_2_en the first
// line becomes the object text_1_en, the second joins its "with" list and the third starts
// text_2_en. The lookup goes through pageObjects, so a name already filed from an earlier frame is
// joined too.
void insertTexts_drive(Hub& hub, PageObjects& pageObjects, engine::Node& frame, const FrameSpec& spec,
                       const std::string& lan) {
    std::vector<std::shared_ptr<engine::Text>> lines;
    for (std::size_t i = 0; i < spec.drive.size() && i < spec.lines.size(); ++i) {
        auto line = insertLine(hub, pageObjects, frame, lines, spec, i, lan);
        // Drawn while the page's pictures are decoded, where they are not yet.
        engine::textWantedSoon(lineText(hub, spec, i, lan, 0));
        const std::string& name = spec.with[i];
        engine::NodePtr sentence = object(pageObjects, name);
        if (!sentence) {
            pageObjects[name] = line;
            line->ensureExt<SentenceLine>().with.clear();
        } else {
            sentence->ensureExt<SentenceLine>().with.push_back(line);
        }
    }
}

void colour(engine::Node& line, float r, float g, float b, float a) {
    if (auto* shape = dynamic_cast<engine::Shape*>(&line)) shape->setFillColor(r, g, b, a);
}

// Needs haveGroup from insertLine and num from numberSentences, so it runs after both. The
// listener holds hub, funcs and vars by reference; they must outlive the cover.
void makeCover(Hub& hub, engine::Text& line, int N, PageFuncs& funcs, PageVars& vars) {
    SentenceLine& d = line.ensureExt<SentenceLine>();
    auto group = d.haveGroup.lock();
    if (!group) return;
    // The line stands at gap_left + x; taking the gap off again puts the cover at x. With a gap of
    // 10 and x 160 the line is at 170 and the cover at 160, as wide as the wrap width. A font size
    // of 20 gives a height of 28.
    auto cover = engine::newRect(group.get(), line.x - d.haveGapX, line.y, line.wrapWidth, d.haveHeight * 1.4f);
    cover->name = "cover_" + line.name;
    // Not drawn but still hit-testable: the cover has to catch touches without showing over the
    // text.
    cover->isVisible = false;
    cover->isHitTestable = true;
    SentenceLine& c = cover->ensureExt<SentenceLine>();
    // pick_text receives the touch event of the cover, not of the line, so the sentence number and
    // range are copied onto the cover.
    c.num = d.num;
    c.start_end = d.start_end;
    d.haveCover = cover;
    cover->addTouchListener([&hub, &funcs, &vars](const engine::TouchEvent& e) {
        return pickText::pick_text(hub, funcs, vars, e);
    });

    if (!d.dot) return;
    const auto& m = *d.dot;
    std::shared_ptr<engine::Image> picture;
    if (m.name == "dot" || m.name == "dot_2") {
        // The marker stands left of the text by half its measured width plus this distance: a line
        // at 200 measuring 100 puts "dot" at 200 - 50 - 7 = 143 and "dot_2" at 138.
        const float left = m.name == "dot" ? 7.0f : 12.0f;
        picture = engine::newImageRect(group.get(), contentPath(hub, "imgAdd/" + m.name + ".png"), 5, 5);
        picture->x = line.x - line.measuredWidth() / 2 - left;
        picture->y = line.y - line.measuredHeight() / 4 + 3;
    } else if (m.name == "haveImg") {
        // The title picture of page N stands in for the line, which is hidden but keeps its cover.
        // img_y counts only together with img_x.
        line.isVisible = false;
        picture = engine::newImageRect(group.get(), contentPath(hub, "images/p" + std::to_string(N) + "_title.png"),
                                       m.img_w.value_or(0), m.img_h.value_or(0));
        if (m.img_x) {
            picture->x = *m.img_x;
            picture->y = m.img_y.value_or(line.y);
        } else {  // at the line's centre
            // The anchor is the fraction of the width lying before x, so this finds the middle for
            // whichever anchor the line has: x 100, width 80 and anchor 0 give 140, while anchor
            // 0.5 gives 100 itself.
            picture->x = line.x + (0.5f - line.anchorX) * line.measuredWidth();
            picture->y = line.y + (0.5f - line.anchorY) * line.measuredHeight();
        }
    }
    // A marker with another name has made no picture and adds nothing.
    if (picture) {
        picture->name = m.name + "_" + line.name;
        d.haveDot = picture;
    }
}

// Every line of every sentence takes its own colour back.
void hold_texts(PageVars& vars) {
    // Reads the colour lineText stored, and sets the alpha to 1 as well. Continuation lines are
    // reached through "with", as all_texts lists only the first line of each sentence.
    auto restore = [](engine::Node& line) {
        const LineColour& d = line.ensureExt<LineColour>();
        colour(line, d.col_1, d.col_2, d.col_3, 1);
    };
    for (const auto& s : vars.all_texts) {
        if (!s) continue;
        restore(*s);
        for (const auto& w : s->ensureExt<SentenceLine>().with)
            if (auto l = w.lock()) restore(*l);
    }
}

bool levelOne(const Hub& hub) { return hub.reading.shelveNum >= 37 && hub.reading.shelveNum <= 40; }

// Decides for one frame whether its text scrolls. It does nothing unless both the group and a
// frame with a box exist. The group must hold its lines by now, since its height is measured here.
void putGroup_onContainer(Hub& hub, PageVars& vars, PageObjects& pageObjects, int k) {
    auto group = std::dynamic_pointer_cast<engine::Group>(object(pageObjects, "ani_" + std::to_string(k) + "G"));
    auto frameBox = boxOf(object(pageObjects, frameName(k)));
    if (!group || !frameBox) return;
    const auto& frame = *frameBox;
    TextGroupScroll& gScroll = group->ensureExt<TextGroupScroll>();
    TweenBoxState& gTween = group->ensureExt<TweenBoxState>();
    gScroll.container_height = frame.height;
    // Text exactly as tall as the frame counts as overflowing: in a frame of 200, a height of 199
    // returns here and 200 goes on.
    if (group->localBox().height() < frame.height) {
        gScroll.scrollAvail = false;
        return;
    }
    // On shelves 37 to 40 an overflowing group is hidden whole instead of being clipped; one that
    // fits has returned above and stays visible.
    if (levelOne(hub)) {
        say("no need to make scroll for level1");
        group->isVisible = false;
        return;
    }
    gScroll.scrollAvail = true;
    // Tested before the container takes the group: without the layer the group must stay where it
    // is, or it would end up in a container that is never shown.
    if (!vars.bookCover_middle) {
        say("no page layer for the scrolling text of frame " + std::to_string(k));
        return;
    }

    auto container = engine::newContainer(nullptr, frame.width, frame.height);
    container->name = "guageMask_" + std::to_string(k);
    container->x = frame.x;
    container->y = frame.y;
    // The lines were laid out in page coordinates, so the group is shifted back by the container's
    // position. For a frame centred at 160, a line at 170 still shows at 160 - 160 + 170 = 170.
    group->x = -frame.x;
    group->y = -frame.y;
    container->insert(group);
    gScroll.guageMask = container;

    // The track covers 70% of the frame's height, centred, 5 px inside its left edge: height 200
    // around y 300 gives a track from 230 to 370. The ball starts at the top end, and scrollTop
    // and scrollBottom record both ends.
    const float L = 0.7f * frame.height;
    const float trackX = frame.x - frame.width / 2 + 5;
    auto track = engine::newLine(nullptr, {{trackX, frame.y - L / 2}, {trackX, frame.y + L / 2}}, 6, {0, 0, 0, 0.2f});
    track->name = "dot_line_left_" + std::to_string(k);
    gScroll.dot_line_left = track;

    auto ball = engine::newImageRect(nullptr, contentPath(hub, "imgAdd/mainUI/scroll_line_ball.png"), 10, 10);
    ball->name = "dot_line_cover_" + std::to_string(k);
    ball->alpha = 0.5f;
    ball->x = trackX;
    ball->y = frame.y - L / 2;
    gScroll.scrollTop = frame.y - L / 2;
    gScroll.scrollBottom = frame.y + L / 2;
    gScroll.dot_line_cover = ball;

    vars.bookCover_middle->insert(container);
    vars.bookCover_middle->insert(track);
    vars.bookCover_middle->insert(ball);

    // Hint: the text rises 23 px and sinks back.
    hub.TBT.ready(*group);
    // Taken after the group moved into the container, so the rest place is the shifted one: for a
    // frame at y 300 that is -300 and the hint rises to -323. A firstY already recorded wins over
    // the present y.
    const float restY = gTween.firstY.value_or(group->y);
    MoveStep up, back;
    up.t = 300;
    up.y = restY - 23;
    up.e = "outQuad";
    back.t = 500;
    back.y = restY;
    back.e = "outQuad";
    back.d = 500;
    gTween.moveData = MoveList{up, back};
    hub.TBT.move(*group);
}

// Page text files read before, by path, kept while the file on disk keeps its stamp: the page
// shown and the pages a turn reaches, which read theirs ahead. A source keeps the pack last laid
// out from it, so the page entered takes the one its reading ahead made.
struct TextFiles final : engine::Record {
    static constexpr std::size_t kKept = 8;
    // Besides the source, a layout depends on exactly these three: language, frame boxes and
    // common font size. Anything new that buildPack reads must be added here and to the comparison
    // in packOf, or an outdated layout would be handed out.
    struct Laid {
        std::string lan;
        std::vector<std::optional<insertTextIn::FrameBox>> frames;
        float commonFontSize = 0;
        std::shared_ptr<const textData::TextPack> pack;
    };
    struct File {
        std::string path;
        engine::FileStamp stamp;
        // Holds the error as well as the text, so a refused file is not decoded again until its
        // stamp changes. It is shared because packs handed out point into it.
        std::shared_ptr<const engine::Result<textData::PageText>> text;
        std::optional<Laid> laid;
    };
    std::deque<File> files;  // the most recently read first
};

// The file as read, first in the kept ones; null when there is no such file.
TextFiles::File* readFile(Hub& hub, const std::string& path) {
    // The stamp is taken before the file is read. If the file changes in between, the entry
    // carries the older stamp, and the next call sees the difference and reads again.
    const std::optional<engine::FileStamp> stamp = engine::Files::stampAt(path);
    if (!stamp) return nullptr;
    std::deque<TextFiles::File>& files = hub.moduleStates.ensure<TextFiles>().files;
    auto it = std::find_if(files.begin(), files.end(), [&](const TextFiles::File& f) { return f.path == path; });
    if (it != files.end()) {
        if (it->stamp == *stamp) {
            // The entry is moved out before the erase, which would destroy it. The returned
            // pointer is good only until the next call, which may reorder or drop entries.
            if (it != files.begin()) {
                TextFiles::File f = std::move(*it);
                files.erase(it);
                files.push_front(std::move(f));
            }
            return &files.front();
        }
        // The laid-out pack goes with the outdated entry, so new text never meets an old layout.
        files.erase(it);
    }
    files.push_front({path, *stamp,
                      std::make_shared<const engine::Result<textData::PageText>>(textData::read(path, hub.insertTextSet)),
                      std::nullopt});
    // The ninth file pushes out the one read longest ago; packs already handed out stay alive
    // through their shared pointers.
    if (files.size() > TextFiles::kKept) files.pop_back();
    return &files.front();
}

// The pack of language lan from the file, laid out on the frames (frame k at [k - 1]) when it
// is a source; nothing when the file is missing or refused (one line says why unless quiet).
std::shared_ptr<const textData::TextPack> packOf(Hub& hub, const std::string& bookId, int k, const std::string& lan,
                                                 const std::function<std::optional<insertTextIn::FrameBox>(int)>& frame,
                                                 bool quiet) {
    const std::string name = textFile(bookId, k);
    const std::string path = contentPath(hub, name);
    // Hides the file-wide say: messages here go out under the text file's name, and reading ahead
    // stays silent.
    auto say = [&](const std::string& message) {
        if (!quiet) engine::logLine(name, message);
    };
    TextFiles::File* file = readFile(hub, path);
    if (!file) {
        say("no such file: the page shows no text");
        return nullptr;
    }
    const auto& text = *file->text;
    if (!text) {
        say(text.error() + " (refused: the page shows no text)");
        return nullptr;
    }
    if (!text.value().source) {
        auto it = text.value().packs.find(lan);
        if (it == text.value().packs.end()) {
            say("no pack for the text language " + lan);
            return nullptr;
        }
        // Points at the one pack but shares ownership of the whole decoded file, so the pack
        // outlives the entry's removal from the kept files.
        return {file->text, &it->second};
    }
    const auto& source = *text.value().source;
    std::vector<std::optional<insertTextIn::FrameBox>> frames;
    auto found = source.text.find(lan);
    // A source without this language asks for no frames and yields an empty pack, not null, unlike
    // the ready-made packs above.
    const std::size_t count = found == source.text.end() ? 0 : found->second.size();
    for (std::size_t i = 1; i <= count; ++i) frames.push_back(frame(static_cast<int>(i)));
    const float size = hub.narration.commonFontSize;
    std::optional<TextFiles::Laid>& laid = file->laid;
    // The boxes are compared exactly, so textAhead must be given the same boxes the page will
    // have; the smallest difference lays the text out anew.
    if (!laid || laid->lan != lan || laid->frames != frames || laid->commonFontSize != size) {
        // Built before the frames are moved into the record, because buildPack still reads them.
        auto pack = std::make_shared<const textData::TextPack>(insertTextIn::buildPack(source, lan, lan, frames, size));
        laid = TextFiles::Laid{lan, std::move(frames), size, std::move(pack)};
    }
    return laid->pack;
}

}  // namespace

std::string textFile(const std::string& bookId, int k) {
    return "text_data/" + bookId + "/insertText_" + std::to_string(k) + ".json";
}

std::shared_ptr<const textData::TextPack> loadPack(Hub& hub, PageObjects& pageObjects, const std::string& bookId, int k,
                                                   const std::string& lan) {
    return packOf(
        hub, bookId, k, lan, [&](int i) { return boxOf(object(pageObjects, frameName(i))); }, false);
}

void textAhead(Hub& hub, const std::string& bookId, int k, const std::string& lan,
               const std::function<std::optional<insertTextIn::FrameBox>(int)>& frame) {
    const auto pack = packOf(hub, bookId, k, lan, frame, true);
    if (!pack) return;
    // These lines are never placed, hence y 0. They pass through lineText like the shown ones, so
    // text, font, size, width and colour agree.
    for (const FrameSpec& spec : pack->frames)
        for (std::size_t i = 0; i < spec.drive.size() && i < spec.lines.size(); ++i)
            engine::textWantedSoon(lineText(hub, spec, i, lan, 0));
}

void prepare_pack(Hub& hub, PageVars&, PageObjects& pageObjects, const textData::TextPack& pack,
                  const std::string& lan) {
    // Bounded by both the stated count and the frames present, as a ready-made pack states its
    // count separately. A frame missing from the layout loses only its own lines here, but its
    // sentence names are then absent and numberSentences stops at them.
    for (int k = 1; k <= pack.frame_howMany && k <= static_cast<int>(pack.frames.size()); ++k) {
        engine::NodePtr frame = object(pageObjects, frameName(k));
        if (!frame) {
            say("no " + frameName(k) + " in the layout: its lines are not shown");
            continue;
        }
        insertTexts_drive(hub, pageObjects, *frame, pack.frames[k - 1], lan);
    }
    hub.narration.commonSounds = pack.commonSounds;
}

// Starts from an empty list, so it can run again. Continuation lines get their sentence's number
// too, so touching either line of a two-line sentence names the same one. An object of the right
// name that is not a text ends the count as well.
void numberSentences(PageVars& vars, PageObjects& pageObjects, const std::string& lan) {
    vars.all_texts.clear();
    for (int n = 1;; ++n) {
        auto sentence = std::dynamic_pointer_cast<engine::Text>(object(pageObjects, "text_" + std::to_string(n) + "_" + lan));
        if (!sentence) break;
        SentenceLine& d = sentence->ensureExt<SentenceLine>();
        d.num = n;
        for (const auto& w : d.with)
            if (auto l = w.lock()) l->ensureExt<SentenceLine>().num = n;
        vars.all_texts.push_back(sentence);
    }
}

void markTexts(Hub& hub, PageFuncs& funcs, PageVars& vars, PageObjects&, int N) {
    // Without sentences funcs.hold_texts is left as it was.
    if (vars.all_texts.empty()) {
        say("there is no found all_");
        return;
    }
    funcs.hold_texts = [&vars] { hold_texts(vars); };
    for (const auto& s : vars.all_texts) {
        makeCover(hub, *s, N, funcs, vars);
        for (const auto& w : s->ensureExt<SentenceLine>().with)
            if (auto l = std::dynamic_pointer_cast<engine::Text>(w.lock())) makeCover(hub, *l, N, funcs, vars);
    }
}

void build(Hub& hub, PageState& state, PageObjects& pageObjects, int N, const std::string& bookId, int k,
           const std::string& lan) {
    // Without a pack the next two steps still run: numberSentences must clear all_texts, which may
    // hold sentences from before.
    if (auto pack = loadPack(hub, pageObjects, bookId, k, lan)) prepare_pack(hub, state.vars, pageObjects, *pack, lan);
    numberSentences(state.vars, pageObjects, lan);
    markTexts(hub, state.funcs, state.vars, pageObjects, N);
}

// Counts the frames up to the first missing number and fits each group. The stored functions keep
// hub, vars, funcs and pageObjects by reference, so these must live as long as the functions can
// be called.
void pageCont(Hub& hub, PageVars& vars, PageFuncs& funcs, PageObjects& pageObjects, int N, engine::Group&) {
    int frames = 0;
    while (object(pageObjects, frameName(frames + 1))) ++frames;
    funcs.putGroup_onContainer = [&hub, &vars, &pageObjects](int k) { putGroup_onContainer(hub, vars, pageObjects, k); };

    if (hub.reading.readStyle == ReadStyle::Auto || hub.reading.readStyle == ReadStyle::To) {
        hub.narration.autoPlayBox_order = 1;
        hub.timerStash.put("pageContDelayID", hub.rt.timers().after(hub.narration.pageContDelay_time, [&hub, &vars, &funcs] {
            // Worked out when the timer fires, not when it is set: 1 only on the page before
            // allPage (page 11 when allPage is 12), otherwise 0. It is set before autoPlayBox
            // starts the reading.
            hub.reading.retellTheStory = hub.reading.curPage == hub.reading.allPage - 1 ? 1 : 0;
            if (hub.services.narration) hub.services.narration->autoPlayBox(funcs, vars, std::nullopt);
        }));
    }
    for (int k = 1; k <= frames; ++k) funcs.putGroup_onContainer(k);

    // The narration timers of this page end with it.
    hub.removeBox[N]["narration"] = [&hub] {
        if (hub.services.narration) hub.services.narration->autoPlay_reset_timer();
    };
}

void install(Hub& hub) { hub.ops.pageCont = pageCont; }

}  // namespace fablorin::insertText
