/*
 * Loads a page's sounds, binds play actions to them, starts them by number and swaps the
 * background music. prepareSounds fills hub.audioStashIn; fillSound then copies handles and
 * channels from there into hub.soundAll, so it has to run afterwards, and again once the stash is
 * reloaded. makeSound starts an entry of soundAll through a timer. Entry numbers count from 1, and
 * a handle or channel of 0 stands for nothing to play.
 */
#include "kelpmorBase/variants/sounds.h"

#include <cmath>

#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin::sounds {
namespace {

void say(const std::string& message) { engine::logLine("sounds", message); }

// What lives for the run: the kind of music that plays and its stream.
struct SoundsState final : engine::Record {
    std::string backgroundColor;
    engine::SoundId music;
};

SoundsState& state(Hub& hub) { return hub.moduleStates.ensure<SoundsState>(); }

// Installed once; a release function that is already there is kept. It holds the audio object
// rather than the hub and stops the channel before the sound goes.
void installRelease(Hub& hub) {
    if (hub.ops.releaseStashedSound) return;
    engine::Audio* audio = &hub.rt.audio();
    hub.ops.releaseStashedSound = [audio](const AudioStashEntry& e) {
        if (e.channel > 0) audio->stop(e.channel);
        if (e.handle != 0) audio->dispose(engine::SoundId{static_cast<std::uint64_t>(e.handle)});
    };
}

const char* musicFile(const std::string& kind) {
    return kind == "main" ? "effect/backgroundMusic_main.mp3" : "effect/backgroundMusic_play.mp3";
}

// Modes 1 to 3 want "main", 4 wants "play", and no mode or another one ends the music. The same
// kind again returns early, so the music runs on across pages instead of starting over.
void setMusic(Hub& hub, std::optional<int> mode) {
    std::string wanted;
    if (mode && *mode >= 1 && *mode <= 3) wanted = "main";
    else if (mode && *mode == 4) wanted = "play";
    SoundsState& s = state(hub);
    if (wanted == s.backgroundColor) return;
    say("backgroundColor : " + (wanted.empty() ? std::string("none") : wanted));
    engine::Audio& audio = hub.rt.audio();
    if (audio.isChannelActive(1)) audio.stop(1);
    if (s.music) audio.dispose(s.music);
    s.music = {};
    if (!wanted.empty()) {
        auto music = audio.loadStream(hub.rt.files().path(musicFile(wanted), engine::Folder::Documents));
        if (music) {
            s.music = music.value();
            // Set before play, so with the background sound off the stream starts silent but still
            // runs.
            audio.setVolume(hub.app.allSound_background == "play" ? hub.app.backgroundVolume : 0.0f, 1);
            if (!audio.play(s.music, {.channel = 1, .loops = -1, .fadeInMs = 500})) say("the music does not play");
        }
    }
    s.backgroundColor = wanted;
}

}  // namespace

// Channels in rising order that are not reserved: with 1 and 2 reserved out of 5, the result is 3,
// 4, 5.
std::vector<int> channelBand(const Hub& hub) {
    const engine::Audio& audio = hub.rt.audio();
    std::vector<int> band;
    for (int c = 1; c <= audio.channelCount(); ++c)
        if (!audio.reservedChannels().count(c)) band.push_back(c);
    return band;
}

const std::string& backgroundColor(Hub& hub) { return state(hub).backgroundColor; }

void prepareSounds(Hub& hub, const SoundSet& set, std::optional<int> musicMode) {
    installRelease(hub);
    const std::vector<int> band = channelBand(hub);
    std::vector<AudioStashEntry> entries;
    auto channelAt = [&band](std::size_t c) { return c < band.size() ? band[c] : 0; };
    const std::string book = std::to_string(set.thisBook);
    // Words share the band's first channel, as does the first effect, so they cut each other off;
    // further effects and the extra clips take one channel each. With band 3, 4, 5, 6, two words,
    // three effects and one clip get 3, 3, 3, 4, 5, 6.
    for (int i = 1; i <= set.howManyWords; ++i)
        entries.push_back({0, "effect/b" + book + "_w" + std::to_string(i) + ".mp3", 1, channelAt(0), 1});
    std::size_t c = 0;
    for (int i = 1; i <= set.howManyCommonEffect; ++i, ++c)
        entries.push_back({0, "effect/b" + book + "_e" + std::to_string(i) + ".mp3", 0, channelAt(c), 1});
    for (const auto& name : set.etcSound) {
        entries.push_back({0, "effect/" + hub.reading.bookGap + name + ".mp3", 0, channelAt(c), 1});
        ++c;
    }

    // Entries from 1 on take the place of what stood there (nothing, after a page hide).
    if (hub.audioStashIn.size() < entries.size()) hub.audioStashIn.resize(entries.size());
    engine::Audio& audio = hub.rt.audio();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        AudioStashEntry& e = hub.audioStashIn[i];
        // Must come before the overwrite below, which loses the old handle.
        if (e.handle != 0 && hub.ops.releaseStashedSound) hub.ops.releaseStashedSound(e);
        e = entries[i];
        if (e.channel == 0) {
            say("no channel left for " + e.path + " (entry " + std::to_string(i + 1) + ")");
            continue;
        }
        const std::string path = hub.rt.files().path(e.path, engine::Folder::Documents);
        auto loaded = audio.load(path, e.kind == 1 ? engine::SoundKind::Stream : engine::SoundKind::Sound);
        // A failed load leaves the handle at 0, so the entry keeps its number but stays mute.
        if (loaded) e.handle = static_cast<int>(loaded.value().id);
    }
    setMusic(hub, musicMode);
}

void fillSound(Hub& hub, const std::vector<FillElement>& list) {
    SoundAll& all = hub.soundAll;
    all.entries.assign(list.size(), SoundAllEntry{});
    for (std::size_t n = 0; n < list.size(); ++n) {
        const FillElement& el = list[n];
        const int i = static_cast<int>(n) + 1;
        SoundAllEntry& entry = all.entries[n];
        if (el.index >= 1 && el.index <= static_cast<int>(hub.audioStashIn.size())) {
            const AudioStashEntry& stored = hub.audioStashIn[static_cast<std::size_t>(el.index - 1)];
            entry.handle = stored.handle;
            entry.channel = stored.channel;
            entry.volume = stored.volume;
        } else {
            say("fill element " + std::to_string(i) + " names no stored sound (" + std::to_string(el.index) + ")");
        }
        if (el.target) entry.target = *el.target;
        else entry.value = el.value;
        // Captures the number and looks the entry up when it plays, because a later fillSound
        // replaces the entries and a reference to one would dangle.
        entry.play = [&hub, i] {
            if (i > static_cast<int>(hub.soundAll.entries.size())) return;
            const SoundAllEntry& e = hub.soundAll.entries[static_cast<std::size_t>(i - 1)];
            if (e.handle == 0 || e.channel == 0) return;
            engine::Audio& audio = hub.rt.audio();
            audio.stop(e.channel);
            // Muting sets the volume to 0 and lets the sound run, so its timing stays the same.
            audio.setVolume(hub.app.allSound == "mute" ? 0.0f : e.volume, e.channel);
            engine::PlayOptions o;
            o.channel = e.channel;
            // duration and seek are keyed by the entry's number from 1 and rounded to whole
            // milliseconds: 1499.6 becomes 1500.
            if (auto d = hub.soundAll.duration.find(i); d != hub.soundAll.duration.end())
                o.durationMs = static_cast<int>(std::lround(d->second));
            if (auto s = hub.soundAll.seek.find(i); s != hub.soundAll.seek.end()) {
                say(std::to_string(static_cast<long>(std::lround(s->second))));
                o.startMs = static_cast<int>(std::lround(s->second));
            }
            if (!audio.play(engine::SoundId{static_cast<std::uint64_t>(e.handle)}, o)) say("entry " + std::to_string(i) + " does not play");
        };
    }
    for (std::size_t n = 0; n < all.entries.size(); ++n) {
        auto target = all.entries[n].target.lock();
        if (!target) continue;
        const int i = static_cast<int>(n) + 1;
        SoundTarget& t = target->ensureExt<SoundTarget>();
        // An object used by two entries keeps the first number in soundNum and the second in
        // soundNum_2; a third would replace the second.
        if (t.soundNum == 0) {
            t.soundNum = i;
        } else {
            t.soundNum_2 = i;
            say("make second soundNum_" + std::to_string(i));
        }
    }
}

void makeSound(Hub& hub, int index, std::optional<double> delay) {
    const auto& entries = hub.soundAll.entries;
    if (entries.empty()) {
        engine::logLine("sounds", "sound is not ready yet");
        return;
    }
    if (index < 1 || index > static_cast<int>(entries.size())) {
        say("no sound entry " + std::to_string(index) + " of " + std::to_string(entries.size()));
        return;
    }
    if (entries[static_cast<std::size_t>(index - 1)].handle == 0) {
        say("this item has no sound");
        return;
    }
    hub.timerStash.put("callSound_" + std::to_string(index) + "ID",
                       hub.rt.timers().after(delay.value_or(0), [&hub, index] {
                           hub.timerStash.erase("callSound_" + std::to_string(index) + "ID");
                           // Checked again, as fillSound may have shortened the list while the
                           // timer waited.
                           if (index > static_cast<int>(hub.soundAll.entries.size())) return;
                           // A copy, so the function outlives a change of the entries while it
                           // runs.
                           auto play = hub.soundAll.entries[static_cast<std::size_t>(index - 1)].play;
                           if (play) play();
                       }));
}

// Any value of allSound other than these two is left as it is. The music's start volume goes by
// allSound_background instead.
void contAllSound(Hub& hub) {
    engine::Audio& audio = hub.rt.audio();
    if (hub.app.allSound == "play") {
        audio.pause(0);
        hub.app.allSound = "mute";
    } else if (hub.app.allSound == "mute") {
        audio.resume(0);
        hub.app.allSound = "play";
    }
}

}  // namespace fablorin::sounds
