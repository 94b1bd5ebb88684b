/*
 * Lets the narration box read a page in place of the sentence player. The choice is kept in the
 * hub's module states, and narrationBox acts on a page whose frame is already set up. It looks up
 * the page's cue record, prepares the sounds and then replaces the page's prepare_private step.
 * Until that last point it can return early, and the page keeps the step it had.
 */
#include "codes/hostBox.h"

#include <algorithm>

#include "codes/pageSkeleton.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/variants/cueTimes.h"
#include "kelpmorBase/variants/pageMoves.h"
#include "kelpmorBase/variants/sounds.h"
#include "kelpmorBase/variants/textBox_2.h"
#include "platform/Log.h"

namespace fablorin::hostBox {

// False as long as no choice has been stored; asking doesn't create one.
bool chosen(const Hub& hub) {
    const auto* c = hub.moduleStates.find<variants::NarrationChoice>();
    return c && c->box;
}

void choose(Hub& hub, bool box) { hub.moduleStates.ensure<variants::NarrationChoice>().box = box; }

void narrationBox(Hub& hub, PageState& state, PageObjects& pageObjects, int N, engine::Group& sceneGroup) {
    // A line's sentence range is its long reading.
    for (const auto& line : state.vars.all_texts)
        if (const auto* s = line->ext<SentenceLine>(); s && s->start_end) {
            // long_2 is a count, not an end: sentences 5 to 8 give long_1 = 5 and long_2 = 4. This
            // is done before cueTimes::get is called with the page's objects.
            auto& l = line->ensureExt<cueTimes::LongReading>();
            l.long_1 = s->start_end->first;
            l.long_2 = s->start_end->second - s->start_end->first + 1;
        }
    auto record = cueTimes::get(hub, pageObjects, N);
    if (!record) return;
    // A language without rows (Vietnamese) is read by the sentence player, which has its clips.
    auto setting = [&hub](const char* key) {
        // A missing setting, or one that is not a string, falls back to the device language.
        auto it = hub.jsonData.find(key);
        return it != hub.jsonData.end() && it->is_string() ? it->get<std::string>() : hub.texts.deviceLan;
    };
    const std::string voice = setting("voice"), text = state.vars.textLanguage;
    const auto lines = record->allText.find(text);
    // The voice needs positions and the text needs at least one line. The end test must come
    // before lines is followed.
    if (!record->text_positions.count(voice) || lines == record->allText.end() || lines->second.lines.empty()) {
        engine::logLine("hostBox", "page " + std::to_string(N) + " has no cues in " + text + " / " + voice +
                                       ": the sentence player reads it");
        return;
    }
    variants::ensurePageMove(hub, N);

    std::vector<std::string> names;
    cueTimes::get_etcSound(hub, names, N);
    sounds::SoundSet set;
    set.thisBook = hub.reading.shelveNum;
    set.etcSound = names;
    sounds::prepareSounds(hub, set, std::nullopt);
    std::vector<sounds::FillElement> fill;
    for (std::size_t i = 1; i <= names.size(); ++i) fill.push_back({static_cast<int>(i), engine::NodePtr(), std::nullopt});
    sounds::fillSound(hub, fill);

    // Etc sounds are numbered after the words and common effects: with 20 words and 3 effects the
    // first name gets tag 24. An unknown name gets no tag.
    const int before = set.howManyWords + set.howManyCommonEffect;
    state.funcs.soundTag = [names, before](const std::string& name) -> std::optional<int> {
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end()) return std::nullopt;
        return before + static_cast<int>(it - names.begin()) + 1;
    };
    state.funcs.makeSound = [&hub](std::optional<int> tag) {
        if (tag) sounds::makeSound(hub, *tag);
    };
    textBox_2::PageSounds pageSounds{state.funcs.soundTag,
                                     [&hub](int tag, std::optional<double> delay) { sounds::makeSound(hub, tag, delay); }};

    // The page text lays the sentences out; the box, not the sentence player, reads them.
    PageState* st = &state;
    std::weak_ptr<engine::Group> view = std::static_pointer_cast<engine::Group>(sceneGroup.shared_from_this());
    // The record moves into shared storage for the step below, so record and lines must not be
    // used from here on.
    auto cue = std::make_shared<cueTimes::PageRecord>(std::move(*record));
    state.funcs.prepare_private = [&hub, &pageObjects, st, N, view, cue, pageSounds] {
        auto group = view.lock();
        if (!group) return;
        pageSkeleton::runPageText(hub, *st, N, *group, pageObjects);
        // Comes after runPageText, so that a delay set there under this name is gone before the
        // box is made.
        hub.timerStash.cancel("pageContDelayID");
        textBox_2::make(hub, *group, N, *cue, pageSounds);
    };
    engine::logLine("hostBox", "page " + std::to_string(N) + " reads with the narration box");
}

}  // namespace fablorin::hostBox
