/*
 * Reads a page's sentences aloud in sequence, with its state in hub.narration and hub.reading.
 * Module::prepare() sets the defaults, installs a Player as the narration service and points the
 * hub's operations at it. autoPlayBox() handles one sentence per call: it colours the line, loads
 * the clip, sets a timer for the clip's end and one that calls it again after the gap, then
 * advances the order. When the order passes the last sentence or the range, the retell stage, the
 * reading style and the page decide what follows. sound_basket_use() reads a single sentence and
 * ends a running sequence.
 */
#include "kelpmorBase/narration/soundBasket.h"

#include <optional>
#include <string>

#include "kelpmorBase/page/pageFrame.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/text/textLines.h"
#include "kelpmorBase/shell/bookModel.h"
#include "kelpmorBase/shell/contentFolder.h"
#include "kelpmorBase/shell/useJson.h"
#include "platform/Log.h"

namespace fablorin::soundBasket {
namespace {

using services::SentenceRange;

constexpr float kScreenHeight = 800;

void say(const std::string& name, const std::string& message) { engine::logLine(name, message); }

// Runs an optional operation; an empty slot is skipped, so callers need no check of their own.
template <class Fn>
void call(const Fn& fn) {
    if (fn) {
        auto copy = fn;  // the call may replace the slot
        copy();
    }
}

// A node of the page a sequence reads: its timers go with the page.
engine::NodePtr pageNode(const PageVars& vars) {
    // Timer callbacks hold the page's funcs and vars by reference, so they must not fire after the
    // page is gone. Binding them to this node is what ends them in time.
    if (vars.bookCover_middle) return vars.bookCover_middle;
    return vars.g_textBox;
}

class Player final : public services::NarrationPlayer {
public:
    Player(Hub& hub, bool sequencerLines) : hub_(hub), sequencerLines_(sequencerLines) {}

    // Ends both pending timers and stops the sounding clip. The ids are cleared, so a second call
    // finds nothing to cancel. The clip stays loaded in sound_basket until replaceSound() puts
    // another in its place.
    void autoPlay_reset_timer() override {
        engine::Timers& timers = hub_.rt.timers();
        if (hub_.narration.sound_basket_emptyID) {
            timers.cancel(hub_.narration.sound_basket_emptyID);
            hub_.narration.sound_basket_emptyID = {};
            say("autoPlay_reset_timer", "autoPlay_reset_timer is removed");
        }
        if (hub_.narration.sound_basket_autoID) {
            timers.cancel(hub_.narration.sound_basket_autoID);
            hub_.narration.sound_basket_autoID = {};
            say("autoPlay_reset_timer", "sound_basket_autoID is removed");
        }
        if (hub_.narration.sound_basket_play) hub_.rt.audio().stop(hub_.narration.sound_basket_play);
    }

    void rec_play_reset() override { call(hub_.ops.clearRecord); }

    void retellTheStory_reset() override {
        say("retellTheStory_reset", "retellTheStory_reset is activated");
        // Sound and timers are stopped first, so no pending step of the sequence is left when the
        // stage goes back to 0.
        autoPlay_part_anotherSound_stop();
        autoPlay_reset_timer();
        autoPlayBox_reset();
        hub_.reading.retellTheStory = 0;
        hub_.reading.retellTheStory_order = 0;
        hub_.reading.retellTheStory_howMany = 0;
        hub_.ops.retellTheStory_show = nullptr;
        hub_.rt.timers().cancel(hub_.narration.retellTheStoryDelay_timer);
        hub_.narration.retellTheStoryDelay_timer = {};
    }

    void autoPlay_part(PageFuncs& funcs, PageVars& vars, const SentenceRange& range) override {
        // Both ends of the range are read: with startPoint 3 and endPoint 5 the sequence reads 3,
        // 4 and 5, and the call that finds order 6 ends it.
        hub_.narration.autoPlayBox_order = range.startPoint;
        autoPlayBox(funcs, vars, range);
    }

    void autoPlay_part_anotherSound_play(PageFuncs& funcs, PageVars& vars, const SentenceRange& range,
                                         int k) override {
        // From here the clips come from page k instead of the shown one, and no line is coloured.
        // The flag stays set until autoPlay_part_anotherSound_stop() clears it.
        hub_.narration.callAnotherSound = true;
        hub_.narration.autoPlayBox_order = range.startPoint;
        hub_.narration.anotherSound = k;
        autoPlayBox(funcs, vars, range);
    }

    void autoPlay_part_anotherSound_stop() override {
        hub_.narration.callAnotherSound = false;
        autoPlay_reset_timer();
    }

    void autoPlayBox_reset() override {
        hub_.narration.autoPlayBox_order = 1;
        call(hub_.ops.comeAlongAct);
    }

    void autoPlayBox(PageFuncs& funcs, PageVars& vars, const std::optional<SentenceRange>& range) override {
        const int count = static_cast<int>(vars.all_texts.size());
        // A reference into the hub: the increment below is what the next timed call sees, and
        // other methods restart the reading by setting the same field.
        int& order = hub_.narration.autoPlayBox_order;
        if (count == 0) {
            say("block error", "there is no found all_texts ///////////////// " + autoRepeatNames.name(hub_.reading.autoRead_repeat));
            // The back cover applies the repeat choice; anywhere else the sequence ends here.
            if (hub_.reading.readStyle == ReadStyle::Auto && hub_.reading.curPage == hub_.reading.allPage) repeatChoice();
            return;
        }
        if (!range) {
            // The retell page hands over to its pictures when sentence 3 is due.
            if (hub_.reading.retellTheStory == 1 && order == 3 && hub_.ops.retellTheStory_show) {
                // Returns without setting a timer, so the sequence goes on only when something
                // calls it again.
                step("retellTheStory has first step");
                call(hub_.ops.retellTheStory_show);
                return;
            }
            // The order is one past the last sentence by now: on a page of 4 it is 5 in the call
            // that follows the fourth clip and its gap. In auto play the last page calls the
            // overlay's close_cont(), any other page turns.
            if (order > count) {
                step("autoPlayBox is finished without start_end");
                autoPlayBox_reset();
                if (hub_.reading.readStyle == ReadStyle::Auto) {
                    if (hub_.reading.curPage == hub_.reading.allPage) {
                        if (hub_.services.ui) hub_.services.ui->close_cont();
                    } else {
                        call(hub_.ops.autoTurn);
                    }
                }
                return;
            }
        } else if (order > range->endPoint || (!hub_.narration.callAnotherSound && order > count)) {
            // The sentence count limits a range only when the clips are the shown page's own. With
            // callAnotherSound the numbers belong to another page, and endPoint alone decides.
            rangeRead(funcs, vars);
            return;
        }

        if (!hub_.narration.callAnotherSound) {
            // Runs before the colouring, so that whatever it does to the lines can't undo the new
            // colour.
            call(funcs.hold_texts);
            colour(vars, order);
            const SentenceLine& d = vars.all_texts[order - 1]->ensureExt<SentenceLine>();
            if (d.start_end && vars.all_texts[order - 1]->y > kScreenHeight)
                for (int m = d.start_end->first; m <= d.start_end->second; ++m) colour(vars, m);
        }

        step(std::to_string(order));
        const std::string voice = narrationLanguage(range);
        std::optional<std::string> name;
        if (hub_.narration.callAnotherSound) name = clipOf(hub_.narration.anotherSound, voice, order);
        else name = ownClip(voice, order);
        // A missing clip counts as 0 ms, so the sequence still moves on after the gap instead of
        // stopping at that sentence.
        const double d = load(name);
        // Must come before the ids are overwritten below. A timer left from an earlier call could
        // no longer be cancelled and would run a second sequence beside this one.
        autoPlay_reset_timer();
        const engine::NodePtr bound = pageNode(vars);
        engine::Timers& timers = hub_.rt.timers();
        // For a clip of 3200 ms and the gap of 2000 ms, hold_texts runs at 3200 and the next
        // sentence starts at 5200. The second callback keeps its own copy of range, as the
        // caller's may be gone by then.
        hub_.narration.sound_basket_emptyID = timers.after(d, [&funcs] { call(funcs.hold_texts); }, bound);
        hub_.narration.sound_basket_autoID = timers.after(
            d + hub_.narration.autoPlay_gap, [this, &funcs, &vars, range] { autoPlayBox(funcs, vars, range); }, bound);
        // Comes after colour(), clipOf() and load(), which all need the number of the current
        // sentence. From here on the order names the next one.
        ++order;
        if (name) play(*name);
    }

    void sound_basket_use(int n, PageFuncs& funcs, PageVars& vars) override {
        const std::optional<std::string> name = ownClip(narrationLanguage(std::nullopt), n);
        if (!name) {
            say("sound_basket_use", "it has no sound.");
            return;
        }
        // Holds back repeated requests: with the limit of 50, a reading of 49 is refused and 50
        // passes.
        if (hub_.narration.basket_pastTime.read(hub_.rt.timers()) < hub_.narration.basket_pastTimeLimit) {
            say("sound_basket_use", "basket_pastTime is not enough");
            return;
        }
        const std::string path = contentPath(hub_, *name);
        auto loaded = hub_.rt.audio().loadSound(path);
        // A clip that doesn't load leaves the current sound, the timers and the elapsed time as
        // they were.
        if (!loaded) {
            say("sound_basket_use", *name + " : no such clip, nothing to read");
            call(funcs.hold_texts);
            return;
        }
        hub_.narration.basket_pastTime.set(hub_.rt.timers(), 0);
        const double d = replaceSound(loaded.value());
        // Also cancels the sequence's next step. Only the end-of-clip timer is set again, so an
        // automatic reading doesn't resume after this sentence.
        autoPlay_reset_timer();
        hub_.narration.sound_basket_emptyID = hub_.rt.timers().after(d, [&funcs] { call(funcs.hold_texts); }, pageNode(vars));
        play(*name);
    }

private:
    // The end of a range (Algorithms: a range has been read).
    void rangeRead(PageFuncs& funcs, PageVars& vars) {
        // Stage 1 reads ranges with the pictures, stage 2 the remaining sentences of the page, and
        // any other value is an ordinary range.
        if (hub_.reading.retellTheStory == 1) {
            autoPlay_part_anotherSound_stop();
            if (hub_.reading.retellTheStory_order < hub_.reading.retellTheStory_howMany) {
                call(hub_.ops.retellTheStory_show);
            } else {
                // The stage must change before autoPlayBox() is called: at stage 1 with order 3 it
                // would hand over to the pictures again. At stage 2 it reads from sentence 3 to
                // the end of the page.
                hub_.reading.retellTheStory = 2;
                hub_.narration.autoPlayBox_order = 3;
                autoPlayBox(funcs, vars, std::nullopt);
            }
        } else if (hub_.reading.retellTheStory == 2) {
            say("autoPlayBox", "retell the story ends");
            autoPlay_part_anotherSound_stop();
            autoPlayBox_reset();
            hub_.reading.retellTheStory = 0;
            if (hub_.reading.readStyle == ReadStyle::Auto) call(hub_.ops.autoTurn);
        } else {
            step("autoPlayBox is finished with start_end");
            autoPlay_part_anotherSound_stop();
            autoPlayBox_reset();
        }
    }

    void step(const std::string& line) const {
        // Only the progress lines depend on the profile. Problems go through say() directly and
        // are printed in either case.
        if (sequencerLines_) say("autoPlayBox", line);
    }

    void colour(PageVars& vars, int n) {
        // Numbers outside the page are skipped, so a span may reach past the last sentence.
        if (n < 1 || n > static_cast<int>(vars.all_texts.size())) return;
        auto paint = [this](engine::Node& line) {
            if (auto* s = dynamic_cast<engine::Shape*>(&line))
                s->setFillColor(hub_.narration.soundPick_1, hub_.narration.soundPick_2, hub_.narration.soundPick_3, hub_.narration.soundPick_4);
        };
        const auto& s = vars.all_texts[n - 1];
        paint(*s);
        // Other objects tied to the sentence take the same colour; those already gone are passed
        // over.
        for (const auto& w : s->ensureExt<SentenceLine>().with)
            if (auto l = w.lock()) paint(*l);
    }

    // The narration language, read (and the settings written) at every clip.
    std::string narrationLanguage(const std::optional<SentenceRange>& range) {
        // The range's own language comes first, then the "voice" setting, then the device
        // language. With a language in the range the settings aren't read at all.
        if (range && !range->lanPoint.empty()) return range->lanPoint;
        const useJson::Json settings = useJson::readAfter(hub_, "projectName", "velmora");
        if (settings.contains("voice") && settings["voice"].is_string()) return settings["voice"].get<std::string>();
        return hub_.texts.deviceLan;
    }

    std::string clipOf(int k, const std::string& voice, int n) const {
        return narrationClipOf(hub_.reading.getNowPath, k, voice, n);
    }

    // The shown page's clip of sentence n: its own list's entry, or the clip naming.
    std::optional<std::string> ownClip(const std::string& voice, int n) const {
        // A list, when set, replaces the clip naming completely: a sentence beyond its end has no
        // clip, even if a file with the usual name exists. Without a list a name is always
        // returned, and a missing file shows only at loading.
        if (hub_.narration.commonSounds) {
            if (n < 1 || n > static_cast<int>(hub_.narration.commonSounds->size())) return std::nullopt;
            return (*hub_.narration.commonSounds)[n - 1];
        }
        return clipOf(hub_.reading.getNowPage, voice, n);
    }

    // Loads the clip as the current sound; its length in ms, 0 when it does not load.
    double load(const std::optional<std::string>& name) {
        if (!name) {
            say("autoPlayBox", "no clip for sentence " + std::to_string(hub_.narration.autoPlayBox_order) + " : counted as 0 ms");
            // Clears the current sound, or play() would repeat the clip of the sentence before.
            replaceSound({});
            return 0;
        }
        auto loaded = hub_.rt.audio().loadSound(contentPath(hub_, *name));
        if (!loaded) {
            say("autoPlayBox", *name + " : no such clip, counted as 0 ms");
            replaceSound({});
            return 0;
        }
        return replaceSound(loaded.value());
    }

    // Makes id the current sound, releasing the one before; its length in ms.
    double replaceSound(engine::SoundId id) {
        engine::Audio& audio = hub_.rt.audio();
        // Loading may return the id already held; disposing it then would release the very sound
        // about to be played.
        if (hub_.narration.sound_basket && !(hub_.narration.sound_basket == id)) audio.dispose(hub_.narration.sound_basket);
        hub_.narration.sound_basket = id;
        if (!id) return 0;
        auto ms = audio.getDuration(id);
        return ms ? ms.value() : 0;
    }

    // Plays the current sound, the clip `name`; the narration log has a line per clip played.
    void play(const std::string& name) {
        // Empty after a failed load, which is why autoPlayBox() may call this whenever it has a
        // name.
        if (!hub_.narration.sound_basket) return;
        engine::PlayOptions options;
        options.channel = hub_.narration.speak_channel;
        auto channel = hub_.rt.audio().play(hub_.narration.sound_basket, options);
        if (!channel) return;
        hub_.narration.sound_basket_play = channel.value();
        say("narration", "page " + std::to_string(hub_.reading.curPage) + " plays " + name);
    }

    // The end of a book in auto play, by the repeat choice.
    void repeatChoice() {
        if (hub_.reading.autoRead_repeat == AutoRepeat::One) {
            autoPlayBoxContinue();
        } else if (hub_.reading.autoRead_repeat == AutoRepeat::Level) {
            // Moves through 1 to 4 and round again: 3 gives 3 % 4 + 1 = 4, and 4 gives 0 + 1 = 1.
            // The first number stays, so the repeat remains within the same group of four.
            hub_.reading.findBookNum_2 = hub_.reading.findBookNum_2 % 4 + 1;
            const int b = hub_.book.shalve_map[hub_.reading.findBookNum_1][hub_.reading.findBookNum_2];
            openBook(hub_, b);
            if (hub_.ops.resetRecord) hub_.ops.resetRecord(b);
            // Follows openBook(), so that auto play starts again in the new book and not in the
            // one just finished.
            autoPlayBoxContinue();
            if (hub_.services.ui) hub_.services.ui->autoRead_3_boxFill(hub_.reading.findBookNum_1);
            say("repeat_level", "repeat_level is activated ////////////////////// " +
                                    std::to_string(hub_.reading.findBookNum_1) + " " + std::to_string(hub_.reading.findBookNum_2));
        } else if (hub_.services.ui) {
            hub_.services.ui->close_cont();
        } else {
            say("autoPlayBox", "no overlay for the end-of-book question");
        }
    }

    void autoPlayBoxContinue() {
        // Clears timers, retell stage and order first, so the new round starts at sentence 1.
        retellTheStory_reset();
        hub_.reading.autoTurnWay = "next";
        if (hub_.services.ui) hub_.services.ui->readStyle_3_act();
        else say("autoPlayBoxContinue", "no overlay for the auto-play choice");
    }

    Hub& hub_;
    const bool sequencerLines_;
};

void installInterfaceSounds(Hub& hub, const InterfaceSounds& sounds) {
    struct Sound {
        Op<void()>& slot;
        int channel;
        const char* file;
    };
    for (const Sound& s : {Sound{hub.ops.pageTurn_sound, sounds.pageTurn, "effect/pageTurn.mp3"},
                           Sound{hub.ops.click_sound, sounds.click, "effect/ui_open.mp3"},
                           Sound{hub.ops.alertShow_sound, sounds.alert, "effect/alertShow.mp3"}}) {
        services::SoundPlayer* player = hub.services.soundPlayer.get();
        // A sound that can't be preloaded is only logged; its slot is filled all the same. Without
        // a sound player the preload is skipped.
        if (player && !player->preload(contentPath(hub, s.file)))
            say("soundBasket", std::string(s.file) + " : no such sound");
        // Channel and file are copied for the callback, because s belongs to a temporary list that
        // is gone when the sound is asked for.
        const int channel = s.channel;
        const std::string file = s.file;
        s.slot = [&hub, channel, file] { controlSound(hub, channel, file); };
    }
}

class Module final : public services::HubModule {
public:
    explicit Module(Profile profile) : profile_(std::move(profile)) {}

    void prepare(Hub& hub) override {
        hub.narration.autoPlay_gap = 2000;
        hub.narration.pageContDelay_time = 500;
        hub.narration.pageTurnAvail = 25;
        hub.narration.autoPlay_part_gapX = 25;
        hub.narration.autoPlay_part_gapY = 25;
        hub.narration.basket_pastTimeLimit = 50;
        hub.narration.commonFontSize = 23;
        hub.narration.speak_channel = 15;
        hub.narration.rec_channel = 16;

        hub.narration.autoPlayBox_order = 1;
        hub.narration.callAnotherSound = false;
        hub.narration.anotherSound = 0;
        // One above the limit set earlier, so the first request for a sentence isn't refused as
        // too early.
        hub.narration.basket_pastTime.set(hub.rt.timers(), 51);

        auto player = std::make_shared<Player>(hub, profile_.sequencerLines);
        hub.services.narration = player;
        // The three operations look up the service when they are called, so they follow a player
        // exchanged later and do nothing when there is none.
        hub.ops.autoPlay_reset_timer = [&hub] {
            if (hub.services.narration) hub.services.narration->autoPlay_reset_timer();
        };
        hub.ops.rec_play_reset = [&hub] {
            if (hub.services.narration) hub.services.narration->rec_play_reset();
        };
        hub.ops.retellTheStory_reset = [&hub] {
            if (hub.services.narration) hub.services.narration->retellTheStory_reset();
        };
        if (profile_.interfaceSounds) installInterfaceSounds(hub, *profile_.interfaceSounds);
    }

private:
    Profile profile_;
};

}  // namespace

// Channels 23 to 25 keep the interface sounds apart from the speech and recording channels, 15 and
// 16, set in prepare().
Profile demoProfile() { return Profile{InterfaceSounds{23, 24, 25}, true}; }

std::shared_ptr<services::HubModule> module(Profile profile) { return std::make_shared<Module>(std::move(profile)); }

}  // namespace fablorin::soundBasket
