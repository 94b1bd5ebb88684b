/*
 * Plays one effect sound per display object and keeps its state in that object's ObjectSound.
 * sound_ready takes a channel and loads the file, sound_show plays it there, and sound_cancel
 * stops and disposes it, also when a play ends or does not start. A loaded sound thus serves one
 * play, and the next sound_show needs a new sound_ready first.
 */
#include "kelpmorBase/narration/sounds_target.h"

#include <string>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/contentFolder.h"
#include "platform/Log.h"

namespace fablorin::sounds_target {
namespace {

void say(const std::string& message) { engine::logLine("sound_away", message); }

class ObjectSounds final : public services::ObjectSounds {
public:
    explicit ObjectSounds(Hub& hub) : hub_(hub) {}

    void sound_ready(engine::Node& obj) override {
        ObjectSound& d = obj.ensureExt<ObjectSound>();
        // Releases a sound still held, whose handle the load below would overwrite.
        if (d.haveSound) sound_cancel(obj);
        engine::Audio& audio = hub_.rt.audio();
        const int channel = audio.findFreeChannel(1);
        if (!channel) {
            say("no free channel for " + d.haveSound_name);
            return;
        }
        d.haveSound_channel = channel;
        // The folder part brings its own slash: path "a/", name "b" and the default ending give
        // "effect/a/b.mp3".
        const std::string name = "effect/" + d.haveSound_path + d.haveSound_name + d.haveSound_style;
        auto loaded = audio.load(contentPath(hub_, name),
                                 d.haveSound_way == "loadStream" ? engine::SoundKind::Stream : engine::SoundKind::Sound);
        // After a failed load haveSound stays empty, so sound_show returns without playing.
        if (loaded) d.haveSound = loaded.value();
    }

    void sound_show(engine::Node& obj) override {
        ObjectSound& d = obj.ensureExt<ObjectSound>();
        if (!d.haveSound || !d.haveSound_channel) return;
        engine::Audio& audio = hub_.rt.audio();
        audio.setVolume(d.haveSound_volume, d.haveSound_channel);
        // A weak reference, so a pending play does not keep a removed object alive.
        std::weak_ptr<engine::Node> weak = obj.shared_from_this();
        const engine::SoundId played = d.haveSound;
        engine::PlayOptions options;
        options.channel = d.haveSound_channel;
        // The end of this play acts only while the object still holds this sound.
        options.onComplete = [this, weak, played](const engine::PlayEnded&) {
            auto o = weak.lock();
            if (o && o->ensureExt<ObjectSound>().haveSound == played) sound_cancel(*o);
        };
        if (!audio.play(d.haveSound, options)) sound_cancel(obj);
    }

    void sound_cancel(engine::Node& obj) override {
        ObjectSound& d = obj.ensureExt<ObjectSound>();
        engine::Audio& audio = hub_.rt.audio();
        if (d.haveSound_channel) audio.stop(d.haveSound_channel);
        say("channel clean : " + std::to_string(d.haveSound_channel));
        if (d.haveSound) audio.dispose(d.haveSound);
        // The empty handle makes a repeated cancel skip the dispose and a late onComplete find no
        // match.
        d.haveSound = {};
    }

private:
    Hub& hub_;
};

class Module final : public services::HubModule {
public:
    void prepare(Hub& hub) override { hub.services.ST = std::make_shared<ObjectSounds>(hub); }
};

}  // namespace

std::shared_ptr<services::HubModule> module() { return std::make_shared<Module>(); }

}  // namespace fablorin::sounds_target
