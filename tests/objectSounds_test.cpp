// Effect sounds of display objects (hub.services.ST) on free channels.
#include <gtest/gtest.h>

#include <filesystem>

#include "kelpmorBase/narration/sounds_target.h"
#include "kelpmorBase/shell/Hub.h"
#include "platform/audio/WavWriter.h"
#include "support/test_support.h"

namespace {

// One display object, the shelf, carries the sound's name, handle and channel, and the service
// works on that record. Its file parts stay fixed, and play() changes the name.
struct ObjectSounds : ::testing::Test {
    testsupport::HeadlessApp app;
    fablorin::Hub hub{*app.rt};
    std::shared_ptr<engine::Rect> shelf = engine::newRect(&app.rt->stage(), 0, 0, 10, 10);

    ObjectSounds() {
        fablorin::sounds_target::module()->prepare(hub);
        for (auto [name, ms] : {std::pair{"shelve_click", 500}, std::pair{"shelve_block", 300}}) {
            const std::string path = app.docs.path() + "/effect/" + name + ".mp3";
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            engine::WavWriter w;
            EXPECT_TRUE(w.open(path, 8000).ok());
            // At 8000 samples a second a millisecond is 8 samples, so 500 ms is 4000. The data is
            // WAV under an .mp3 name.
            w.appendSilence(static_cast<std::uint64_t>(ms) * 8);
            EXPECT_TRUE(w.finish().ok());
        }
        fablorin::ObjectSound& d = shelf->ensureExt<fablorin::ObjectSound>();
        d.haveSound_path = "";
        d.haveSound_style = ".mp3";
        d.haveSound_way = "loadSound";
        d.haveSound_volume = 1;
    }
    template <class T>
    T& d() { return shelf->ensureExt<T>(); }
    // The name has to be set before sound_ready, and sound_ready has to run before sound_show.
    void play(const char* name) {
        d<fablorin::ObjectSound>().haveSound_name = name;
        hub.services.ST->sound_ready(*shelf);
        hub.services.ST->sound_show(*shelf);
    }
};

}  // namespace

TEST_F(ObjectSounds, ASoundPlaysOnAFreeChannelAndIsReleasedWhenItEnds) {
    engine::Audio& audio = app.rt->audio();
    play("shelve_click");
    const int channel = d<fablorin::ObjectSound>().haveSound_channel;
    EXPECT_FALSE(audio.reservedChannels().count(channel));
    EXPECT_TRUE(audio.isChannelPlaying(channel));
    // The handle is copied while the sound plays, since the object's own field is emptied at the
    // end.
    const engine::SoundId sound = d<fablorin::ObjectSound>().haveSound;
    app.rt->advance(600);
    EXPECT_FALSE(d<fablorin::ObjectSound>().haveSound);
    EXPECT_EQ(audio.fileOf(sound), "");  // released
    // The channel number stays in the record after the end, so it does not show that something is
    // playing.
    EXPECT_EQ(d<fablorin::ObjectSound>().haveSound_channel, channel);
}

TEST_F(ObjectSounds, ANewSoundStopsTheOldOneAndTheOldEndLeavesItPlaying) {
    engine::Audio& audio = app.rt->audio();
    play("shelve_click");
    const engine::SoundId first = d<fablorin::ObjectSound>().haveSound;
    app.rt->advance(100);
    play("shelve_block");
    // The first sound is released within the second play() call, before another frame runs.
    EXPECT_EQ(audio.fileOf(first), "");
    const engine::SoundId second = d<fablorin::ObjectSound>().haveSound;
    // Without this check two empty handles would compare equal further down.
    ASSERT_TRUE(second);
    // The second sound began at 100 ms and lasts 300, so it still plays at 300 ms and is over at
    // 500.
    app.rt->advance(200);  // past the first sound's end: the second plays on
    EXPECT_EQ(d<fablorin::ObjectSound>().haveSound, second);
    EXPECT_TRUE(audio.isChannelPlaying(d<fablorin::ObjectSound>().haveSound_channel));
    app.rt->advance(200);
    EXPECT_FALSE(d<fablorin::ObjectSound>().haveSound);
}

TEST_F(ObjectSounds, AMissingFileGivesNoSoundAndNoError) {
    play("shelve_missing");
    EXPECT_FALSE(d<fablorin::ObjectSound>().haveSound);
    // Later frames must not bring a handle either.
    app.rt->advance(100);
    EXPECT_FALSE(d<fablorin::ObjectSound>().haveSound);
}
