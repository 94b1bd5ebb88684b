// Files that are not audio are refused at load: they play nothing and count
// 0 ms, in the headless audio, on the mixer and through the app's sound
// player. Loaded clips are held within a byte budget.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "kelpmorBase/services/EngineSoundPlayer.h"
#include "platform/Log.h"
#include "platform/audio/MixerAudio.h"
#include "platform/audio/WavWriter.h"
#include "support/pixels.h"
#include "support/test_support.h"

namespace {

struct NotAudio {
    const char* name;
    std::string bytes;
};

std::vector<NotAudio> notAudio(const testsupport::TempDir& dir) {
    std::mt19937 random(21);
    std::string noise(4096, '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    // An ID3v2 header declaring 100 bytes of tag, and the tag, and nothing else.
    std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x64", 10) + std::string(100, '\0');
    const std::string png = testsupport::readFile(
        testsupport::makePng(dir.file("picture.png"), 16, 16, [](int, int) { return testsupport::Rgba{255, 0, 0, 255}; }));
    return {{"random.mp3", noise},
            {"empty.mp3", ""},
            {"tag-alone.mp3", id3},
            {"words.mp3", "Once upon a time there was a fox who could not sing.\n"},
            {"picture.mp3", png}};
}

std::string tone(const testsupport::TempDir& dir, const std::string& name, double seconds) {
    engine::WavWriter w;
    const std::string path = dir.file(name);
    EXPECT_TRUE(w.open(path, 44100).ok());
    std::vector<std::int16_t> samples(static_cast<std::size_t>(44100 * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 100) * 300 - 15000);
    w.append(samples.data(), samples.size());
    EXPECT_TRUE(w.finish().ok());
    return path;
}

TEST(HostileSounds, FilesThatAreNotAudioAreRefusedAndPlayNothing) {
    testsupport::TempDir dir;
    testsupport::HeadlessApp app;
    fablorin::services::EngineSoundPlayer player(app->audio());
    for (const auto& f : notAudio(dir)) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.file(f.name);
        testsupport::writeFile(path, f.bytes);
        engine::LogCapture log;
        EXPECT_FALSE(app->audio().loadSound(path).ok());
        EXPECT_TRUE(log.contains("audio : cannot load " + path));
        EXPECT_FALSE(player.play(5, path, 0, std::nullopt, 0));
        EXPECT_EQ(player.getDuration(path), std::nullopt);  // counted as 0 ms
        EXPECT_TRUE(app->audio().activeChannels().empty());
    }
}

TEST(HostileSounds, TheMixerRefusesThemTooAndDecodesRealClipsOffTheLoop) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    testsupport::TempDir dir;
    engine::AsyncQueue queue;
    auto audio = engine::MixerAudio::open(queue);
    ASSERT_NE(audio, nullptr);
    for (const auto& f : notAudio(dir)) {
        const std::string path = dir.file(f.name);
        testsupport::writeFile(path, f.bytes);
        EXPECT_FALSE(audio->loadSound(path).ok()) << f.name;
    }
    // A real clip plays once decoded; its length is known at load.
    auto clip = audio->loadSound(tone(dir, "tone.wav", 0.3));
    ASSERT_TRUE(clip.ok());
    EXPECT_NEAR(audio->getDuration(clip.value()).value(), 300, 1);
    int ended = 0;
    ASSERT_TRUE(audio->play(clip.value(), {.channel = 6, .onComplete = [&](const engine::PlayEnded& e) {
                                               ended = e.channel;
                                           }}).ok());
    EXPECT_TRUE(audio->isChannelPlaying(6));
    for (int i = 0; i < 300 && ended == 0; ++i) {  // the device plays in real time
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio->update(0);
        queue.drain();
    }
    EXPECT_EQ(ended, 6);
}

TEST(HostileSounds, OnTheMixerAPlayOfAClipThatFailsToDecodeEndsAtOnce) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    testsupport::TempDir dir;
    // A WAV whose header and length read well, in a sample format the decoder does not know.
    auto le = [](std::uint32_t v, int n) {
        std::string b;
        for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i));
        return b;
    };
    const std::string fmt = le(0x55, 2) + le(1, 2) + le(22050, 4) + le(4000, 4) + le(1, 2) + le(0, 2);
    const std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "fact" + le(4, 4) + le(22050, 4) +
                             "data" + le(100, 4) + std::string(100, '\x55');
    const std::string path = dir.file("odd.wav");
    testsupport::writeFile(path, "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body);

    engine::AsyncQueue queue;
    auto audio = engine::MixerAudio::open(queue);
    ASSERT_NE(audio, nullptr);
    auto clip = audio->loadSound(path);
    ASSERT_TRUE(clip.ok());
    EXPECT_NEAR(audio->getDuration(clip.value()).value(), 1000, 1);
    int ended = 0;
    ASSERT_TRUE(audio->play(clip.value(), {.channel = 5, .onComplete = [&](const engine::PlayEnded& e) {
                                               ended = e.channel;
                                           }}).ok());
    engine::LogCapture log;
    for (int i = 0; i < 400 && ended == 0; ++i) {  // the decode runs on its own thread
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        audio->update(0);
        queue.drain();
    }
    EXPECT_EQ(ended, 5);
    EXPECT_FALSE(audio->isChannelActive(5));
    EXPECT_TRUE(log.contains("audio : cannot decode " + path));
}

TEST(HostileSounds, TheClipCacheDropsTheLeastRecentlyUsedClipThatIsNotPlaying) {
    testsupport::TempDir dir;
    testsupport::HeadlessApp app;
    // One second of decoded sound is about 176 KB: room for two clips of one second.
    fablorin::services::EngineSoundPlayer player(app->audio(), 2 * 176400 + 1000);
    const std::string a = tone(dir, "a.wav", 1), b = tone(dir, "b.wav", 1), c = tone(dir, "c.wav", 1);
    ASSERT_TRUE(player.play(7, a, -1, std::nullopt, 0));  // a plays on and on
    auto playOnce = [&](const std::string& path) {
        ASSERT_TRUE(player.play(8, path, 0, std::nullopt, 0));
        player.stop(8);
    };
    playOnce(b);
    playOnce(c);  // b goes: a is playing
    EXPECT_EQ(player.heldClips(), 2u);
    EXPECT_LE(player.heldBytes(), 2 * 176400 + 1000);
    EXPECT_TRUE(app->audio().isChannelPlaying(7));
    app->audio().clearCalls();
    playOnce(c);  // still held: no load
    playOnce(b);  // loaded again
    int loads = 0;
    for (const auto& call : app->audio().calls()) loads += call.rfind("load ", 0) == 0;
    EXPECT_EQ(loads, 1);
}

// A clip's length is read from its file: asking it loads nothing, and a file that
// changes is measured again.
TEST(HostileSounds, AClipsLengthIsReadWithoutLoadingIt) {
    testsupport::TempDir dir;
    testsupport::HeadlessApp app;
    fablorin::services::EngineSoundPlayer player(app->audio());
    const std::string path = tone(dir, "clip.wav", 1);
    app->audio().clearCalls();
    EXPECT_NEAR(player.getDuration(path).value_or(0), 1000, 1);
    EXPECT_NEAR(player.getDuration(path).value_or(0), 1000, 1);
    EXPECT_EQ(player.heldClips(), 0u);
    EXPECT_TRUE(app->audio().calls().empty());

    tone(dir, "clip.wav", 0.5);  // replaced, as a book installed again would
    EXPECT_NEAR(player.getDuration(path).value_or(0), 500, 1);
    std::filesystem::remove(path);
    EXPECT_EQ(player.getDuration(path), std::nullopt);
}

}  // namespace
