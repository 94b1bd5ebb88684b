#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <thread>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include "platform/Driver.h"
#include "platform/Log.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/MixerAudio.h"
#include "support/test_support.h"

using engine::PlayEnded;
using engine::Runtime;
using engine::SoundId;

namespace {

// Clips made once by sox and lame: name -> real length in ms.
struct Clip {
    std::string file;
    double ms;
};

class Clips {
public:
    Clips() {
        wav("tone.wav", "-r 44100 -c 1", 1234);
        wav("short.wav", "-r 44100 -c 1", 500);
        wav("stereo22.wav", "-r 22050 -c 2", 800);
        wav("long48.wav", "-r 48000 -c 2", 2500);
        mp3("tone.mp3", "tone.wav", "-b 128", 1234);
        mp3("vbr48.mp3", "long48.wav", "-V 4", 2500);
        mp3("mpeg2.mp3", "stereo22.wav", "-b 64", 800);
        mp3("tagged.mp3", "short.wav", "-b 96 --add-id3v2 --tt Title --ta Someone", 500);
    }
    std::string path(const std::string& name) const { return dir.file(name); }
    testsupport::TempDir dir;

private:
    void run(const std::string& cmd) {
        ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd;
    }
    void wav(const std::string& name, const std::string& format, int ms) {
        run("sox -n " + format + " -b 16 " + path(name) + " synth " + std::to_string(ms / 1000.0) + " sine 440");
    }
    void mp3(const std::string& name, const std::string& from, const std::string& args, int) {
        run("lame --quiet " + args + " " + path(from) + " " + path(name));
    }
};

const Clips& clips() {
    static Clips c;
    return c;
}

SoundId load(Runtime& rt, const std::string& name) {
    auto s = rt.audio().loadSound(clips().path(name));
    EXPECT_TRUE(s.ok()) << name << ": " << (s.ok() ? "" : s.error());
    return s.ok() ? s.value() : SoundId{};
}

}  // namespace

TEST(AudioFile, ReadsTheRealLengthOfGeneratedClips) {
    const std::vector<Clip> cases = {{"tone.wav", 1234},  {"stereo22.wav", 800}, {"long48.wav", 2500},
                                     {"tone.mp3", 1234},  {"vbr48.mp3", 2500},   {"mpeg2.mp3", 800},
                                     {"tagged.mp3", 500}};
    testsupport::HeadlessApp app;
    for (const auto& c : cases) {
        auto id = load(*app, c.file);
        auto d = app->audio().getDuration(id);
        ASSERT_TRUE(d.ok()) << c.file;
        EXPECT_NEAR(d.value(), c.ms, 30) << c.file;
    }
}

TEST(AudioFile, MissingOrBrokenFilesFailWithAPrintedLine) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("text.mp3"), "this is not audio at all, just some words\n");
    const std::string wav = testsupport::readFile(clips().path("tone.wav"));
    testsupport::writeFile(dir.file("cut.wav"), wav.substr(0, 30));  // inside the format chunk
    testsupport::writeFile(dir.file("empty.mp3"), "");
    testsupport::HeadlessApp app;
    for (const std::string name : {"missing.mp3", "text.mp3", "cut.wav", "empty.mp3"}) {
        engine::LogCapture log;
        auto s = app->audio().loadSound(dir.file(name));
        EXPECT_FALSE(s.ok()) << name;
        EXPECT_TRUE(log.contains("audio : cannot load " + dir.file(name))) << name;
    }
    // A play of an unknown handle fails too, without touching any channel.
    EXPECT_FALSE(app->audio().play(SoundId{999}).ok());
    EXPECT_TRUE(app->audio().activeChannels().empty());
}

TEST(AudioFile, AWavCutInItsDataCountsWhatIsThere) {
    testsupport::TempDir dir;
    const std::string wav = testsupport::readFile(clips().path("tone.wav"));  // 44.1 kHz mono 16-bit
    testsupport::writeFile(dir.file("half.wav"), wav.substr(0, 44 + 44100));  // 0.5 s of samples
    auto d = engine::audioFileDurationMs(dir.file("half.wav"));
    ASSERT_TRUE(d.ok());
    EXPECT_NEAR(d.value(), 500, 1);
}

TEST(HeadlessAudio, CompletionRunsOnTheFirstFrameAtTheClipsEnd) {
    testsupport::HeadlessApp app;
    auto& audio = app->audio();
    auto tone = load(*app, "tone.wav");  // 1234 ms
    double endedAt = -1;
    int endedChannel = 0;
    auto ch = audio.play(tone, {.channel = 5, .onComplete = [&](const PlayEnded& e) {
                                    endedAt = app->now();
                                    endedChannel = e.channel;
                                }});
    ASSERT_TRUE(ch.ok());
    EXPECT_EQ(ch.value(), 5);
    app->advance(1200);
    EXPECT_TRUE(audio.isChannelPlaying(5));
    EXPECT_LT(endedAt, 0);
    app->advance(100);
    EXPECT_NEAR(endedAt, 75 * Runtime::kFrameMs, 0.01);  // 1250: the first frame past 1234
    EXPECT_EQ(endedChannel, 5);
    EXPECT_FALSE(audio.isChannelPlaying(5));
}

TEST(HeadlessAudio, StoppedReplacedFadedAndDisposedPlaysEndSilently) {
    testsupport::HeadlessApp app;
    auto& audio = app->audio();
    auto tone = load(*app, "tone.wav");
    int completions = 0;
    auto count = [&](const PlayEnded&) { ++completions; };
    audio.play(tone, {.channel = 5, .onComplete = count}).value();
    audio.play(tone, {.channel = 6, .onComplete = count}).value();
    audio.play(tone, {.channel = 7, .onComplete = count}).value();
    audio.play(tone, {.channel = 8, .onComplete = count}).value();
    app->advance(100);
    audio.stop(5);
    audio.stop(5);  // twice is harmless
    audio.play(tone, {.channel = 6}).value();  // replaces the play with a callback
    audio.fadeOut(7, 300);
    app->advance(200);
    EXPECT_TRUE(audio.isChannelPlaying(7));  // still fading
    app->advance(150);
    EXPECT_FALSE(audio.isChannelPlaying(7));
    audio.dispose(tone);
    audio.dispose(tone);
    EXPECT_FALSE(audio.isChannelActive(6));
    EXPECT_FALSE(audio.isChannelActive(8));
    app->advance(3000);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(audio.getDuration(tone).ok());
}

TEST(HeadlessAudio, LoopsAndDurationLimitSetTheEnd) {
    struct Case {
        int loops, limit;
        double endsAt;  // ms; < 0 never
    };
    const std::vector<Case> cases = {{0, 0, 500}, {2, 0, 1500}, {-1, 700, 700}, {3, 1200, 1200}, {-1, 0, -1}};
    for (const auto& c : cases) {
        testsupport::HeadlessApp app;
        auto clip = load(*app, "short.wav");  // 500 ms
        double endedAt = -1;
        ASSERT_TRUE(app->audio()
                        .play(clip, {.channel = 9, .loops = c.loops, .durationMs = c.limit,
                                     .onComplete = [&](const PlayEnded&) { endedAt = app->now(); }})
                        .ok());
        app->advance(3000);
        if (c.endsAt < 0) {
            EXPECT_LT(endedAt, 0);
            EXPECT_TRUE(app->audio().isChannelPlaying(9));
            EXPECT_FALSE(app->audio().hasFinitePlays());
        } else {
            EXPECT_GE(endedAt, c.endsAt - 0.01) << c.loops << " " << c.limit;
            EXPECT_LT(endedAt, c.endsAt + Runtime::kFrameMs) << c.loops << " " << c.limit;
        }
    }
}

TEST(HeadlessAudio, AStartPositionPlaysTheRestOfTheClipFromThere) {
    struct Case {
        int start, limit;
        double endsAt;
    };
    // tone.wav is 1234 ms long; a start past its end is its end.
    for (const Case& c : {Case{1000, 0, 234}, Case{200, 300, 300}, Case{5000, 0, 0}}) {
        testsupport::HeadlessApp app;
        auto clip = load(*app, "tone.wav");
        double endedAt = -1;
        ASSERT_TRUE(app->audio()
                        .play(clip, {.channel = 9, .durationMs = c.limit, .startMs = c.start,
                                     .onComplete = [&](const PlayEnded&) { endedAt = app->now(); }})
                        .ok());
        if (c.start < 1234) {
            EXPECT_NEAR(app->audio().activeChannels().at(0).positionMs, c.start, 1);
        }
        app->advance(1500);
        EXPECT_GE(endedAt, c.endsAt - 0.01) << c.start;
        EXPECT_LT(endedAt, c.endsAt + Runtime::kFrameMs + 0.01) << c.start;
    }
}

TEST(HeadlessAudio, PauseFreezesThePositionAndResumeShiftsTheEnd) {
    testsupport::HeadlessApp app;
    auto& audio = app->audio();
    auto tone = load(*app, "tone.wav");  // 1234 ms
    double endedAt = -1;
    audio.play(tone, {.channel = 6, .onComplete = [&](const PlayEnded&) { endedAt = app->now(); }}).value();
    app->advance(400);
    audio.pause(0);
    const double pausedPos = audio.activeChannels().at(0).positionMs;
    EXPECT_NEAR(pausedPos, 400, 1);
    app->advance(1000);
    EXPECT_TRUE(audio.isChannelPaused(6));
    EXPECT_FALSE(audio.isChannelPlaying(6));
    EXPECT_NEAR(audio.activeChannels().at(0).positionMs, pausedPos, 0.01);
    EXPECT_LT(endedAt, 0);
    audio.resume(6);
    app->advance(800);
    EXPECT_LT(endedAt, 0);  // 1234 - 400 = 834 ms still to play
    app->advance(100);
    EXPECT_GE(endedAt, 1400 + 834 - 0.01);
    EXPECT_LT(endedAt, 1400 + 834 + Runtime::kFrameMs);
}

TEST(HeadlessAudio, FindFreeChannelSkipsReservedAndBusyChannels) {
    testsupport::HeadlessApp app;
    auto& audio = app->audio();
    EXPECT_TRUE(audio.reservedChannels().empty());  // the engine reserves nothing of its own
    audio.setReservedChannels({1, 2, 3, 4, 15, 16, 22, 23, 24, 25});
    EXPECT_EQ(audio.channelCount(), 32);
    EXPECT_EQ(audio.findFreeChannel(), 5);
    auto tone = load(*app, "tone.wav");
    EXPECT_EQ(audio.play(tone).value(), 5);  // channel 0: the first free one
    EXPECT_EQ(audio.findFreeChannel(), 6);
    EXPECT_EQ(audio.findFreeChannel(15), 17);  // 15 and 16 are reserved
    EXPECT_EQ(audio.findFreeChannel(22), 26);  // 22 to 25 too
    audio.pause(5);
    EXPECT_EQ(audio.findFreeChannel(), 6);  // a paused channel is not free
    // Every unreserved channel busy: no free channel, and play on 0 fails.
    for (int c = 6; c <= 32; ++c)
        if (!audio.reservedChannels().count(c)) (void)audio.play(tone, {.channel = c}).value();
    EXPECT_EQ(audio.findFreeChannel(), 0);
    EXPECT_FALSE(audio.play(tone).ok());
    EXPECT_TRUE(audio.play(tone, {.channel = 15}).ok());  // reserved channels play when asked for
    audio.setReservedChannels({2});
    audio.stop(1);
    audio.stop(2);
    EXPECT_EQ(audio.findFreeChannel(), 1);
    EXPECT_FALSE(audio.play(tone, {.channel = 33}).ok());
}

TEST(HeadlessAudio, ChannelTableAndCallLogShowWhatPlays) {
    testsupport::HeadlessApp app;
    auto& audio = app->audio();
    auto tone = load(*app, "tone.wav");
    auto music = app->audio().loadStream(clips().path("short.wav")).value();
    audio.setVolume(0.3f, 1);
    audio.setVolume(0.5f);
    audio.play(music, {.channel = 1, .loops = -1, .fadeInMs = 500}).value();
    audio.play(tone, {.channel = 15}).value();
    app->advance(600);
    auto chans = audio.activeChannels();
    ASSERT_EQ(chans.size(), 2u);
    EXPECT_EQ(chans[0].channel, 1);
    EXPECT_EQ(chans[0].file, clips().path("short.wav"));
    EXPECT_NEAR(chans[0].positionMs, 100, 17);  // second pass of the loop
    EXPECT_FLOAT_EQ(chans[0].volume, 0.3f);
    EXPECT_EQ(chans[1].channel, 15);
    EXPECT_NEAR(chans[1].positionMs, 600, 17);
    EXPECT_FLOAT_EQ(audio.getVolume(), 0.5f);
    app->advance(700);
    audio.stop();
    const std::vector<std::string> expected = {
        "load sound " + clips().path("tone.wav") + " 1234ms",
        "load stream " + clips().path("short.wav") + " 500ms",
        "volume 1 0.30",
        "volume master 0.50",
        "play 1 " + clips().path("short.wav") + " loops=-1 fade=500 limit=0",
        "play 15 " + clips().path("tone.wav") + " loops=0 fade=0 limit=0",
        "end 15 " + clips().path("tone.wav"),
        "stop all",
    };
    EXPECT_EQ(audio.calls(), expected);
}

TEST(HeadlessAudio, DriverWaitsForAudioAndDumpsTheChannels) {
    testsupport::HeadlessApp app;
    auto tone = load(*app, "tone.wav");
    auto music = load(*app, "short.wav");
    app->audio().play(music, {.channel = 1, .loops = -1}).value();
    app->audio().play(tone, {.channel = 15}).value();
    engine::Driver driver(*app);
    const std::string dump = app.temp.file("audio.txt");
    ASSERT_TRUE(driver.run("wait 100; dump-audio " + dump).ok());
    EXPECT_EQ(testsupport::readFile(dump),
              "master volume=1\n"
              "channel 1 file=" + clips().path("short.wav") + " playing pos=100 volume=1\n"
              "channel 15 file=" + clips().path("tone.wav") + " playing pos=100 volume=1\n");
    ASSERT_TRUE(driver.run("wait-audio").ok());
    EXPECT_FALSE(app->audio().isChannelActive(15));
    EXPECT_GE(app->now(), 1234);
    EXPECT_LT(app->now(), 1234 + Runtime::kFrameMs);
    EXPECT_TRUE(app->audio().isChannelPlaying(1));  // the endless loop does not hold the wait
    app->audio().play(tone, {.channel = 15}).value();
    EXPECT_FALSE(driver.run("wait-audio 500").ok());  // bounded
}

// With a window the mixer plays in real time while the steps' frames run back to back:
// wait-audio waits for the clip's real end (its limit in real ms), and a limit shorter than
// the clip still fails.
TEST(MixerAudio, TheDriverWaitsForTheMixersRealEndWithAWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    testsupport::TempDir docs, temp;
    Runtime rt(testsupport::windowOptions(docs, temp, 320, 200));
    ASSERT_TRUE(rt.backend().realTime()) << "no window opened";
    auto tone = load(rt, "tone.wav");
    engine::Driver driver(rt);
    rt.audio().play(tone, {.channel = 15}).value();
    EXPECT_FALSE(driver.run("wait-audio 50").ok());  // 50 real ms of a 1234 ms clip
    ASSERT_TRUE(driver.run("wait-audio 60000").ok());
    EXPECT_FALSE(rt.audio().isChannelActive(15));
}

namespace {

// The audio device SDL_mixer opened (0 when none plays).
SDL_AudioDeviceID playingDevice() {
    for (SDL_AudioDeviceID id = 1; id < 8; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

}  // namespace

TEST(MixerAudio, PlaysAndStopsOnTheDummyDevice) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    engine::AsyncQueue queue;
    auto audio = engine::MixerAudio::open(queue);
    ASSERT_NE(audio, nullptr);
    auto tone = audio->loadSound(clips().path("tone.wav"));
    ASSERT_TRUE(tone.ok());
    EXPECT_NEAR(audio->getDuration(tone.value()).value(), 1234, 30);
    auto mp3 = audio->loadSound(clips().path("tone.mp3"));
    ASSERT_TRUE(mp3.ok());
    EXPECT_NEAR(audio->getDuration(mp3.value()).value(), 1234, 60);
    EXPECT_FALSE(audio->loadSound(clips().path("missing.wav")).ok());

    int completions = 0;
    auto ch = audio->play(tone.value(), {.channel = 3, .onComplete = [&](const PlayEnded&) { ++completions; }});
    ASSERT_TRUE(ch.ok());
    EXPECT_TRUE(audio->isChannelPlaying(3));
    audio->pause(3);
    EXPECT_TRUE(audio->isChannelPaused(3));
    audio->resume(3);
    audio->setVolume(0.5f, 3);
    audio->stop(3);
    EXPECT_FALSE(audio->isChannelActive(3));

    // A short clip runs to its end on the device's thread; the end comes through the queue.
    auto shortClip = audio->loadSound(clips().path("short.wav")).value();
    int ended = 0;
    audio->play(shortClip, {.channel = 4, .durationMs = 150, .onComplete = [&](const PlayEnded& e) {
                                ended = e.channel;
                            }}).value();
    // The device's thread posts the end: wait for what it posts (at most 3 s).
    for (int i = 0; i < 30 && ended == 0; ++i) {
        (void)queue.waitUntilPosted(100);
        audio->update(0);  // the decode's end starts the play
        queue.drain();
    }
    EXPECT_EQ(ended, 4);
    EXPECT_EQ(completions, 0);  // the stopped play stays silent
    EXPECT_FALSE(audio->isChannelActive(4));

    // From a start position the play holds the rest of the clip: 134 of tone.wav's 1234 ms
    // (its samples read while the device is held, so the play cannot move on), and none at all
    // from past its end.
    const SDL_AudioDeviceID device = playingDevice();
    ASSERT_NE(device, 0u);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    const double bytesPerMs = SDL_AUDIO_BITSIZE(format) / 8.0 * channels * frequency / 1000.0;
    const double toneMs = audio->getDuration(tone.value()).value();
    for (int start : {1100, 2000}) {
        ended = 0;
        SDL_LockAudioDevice(device);
        audio->play(tone.value(), {.channel = 5, .startMs = start, .onComplete = [&](const PlayEnded& e) {
                                       ended = e.channel;
                                   }}).value();
        if (start < toneMs) {
            const Mix_Chunk* playing = Mix_GetChunk(4);
            EXPECT_NE(playing, nullptr);
            if (playing) {
                EXPECT_NEAR(playing->alen / bytesPerMs, toneMs - start, 2);
            }
        }
        SDL_UnlockAudioDevice(device);
        for (int i = 0; i < 100 && ended == 0; ++i) {  // up to 10 s: the device plays in real time
            (void)queue.waitUntilPosted(100);
            audio->update(0);
            queue.drain();
        }
        EXPECT_EQ(ended, 5) << start;
    }
    audio->dispose(shortClip);
}

namespace {

const std::vector<std::string> kDecodeSet = {"tone.mp3", "vbr48.mp3", "mpeg2.mp3", "tagged.mp3",
                                             "tone.mp3", "tone.wav",  "stereo22.wav"};

// Opens the mixer, loads every clip of the set from dir at once and waits for
// the decodes (each end is posted to the queue). The decoded clips, by name.
std::vector<std::string> decodeAll(const std::string& dir) {
    engine::AsyncQueue queue;
    auto audio = engine::MixerAudio::open(queue);
    if (!audio) return {"(no device)"};
    std::vector<SoundId> ids;
    for (const auto& name : kDecodeSet) ids.push_back(audio->loadSound(dir + "/" + name).value());
    auto running = [&] {
        for (auto id : ids)
            if (audio->decoding(id) == engine::MixerAudio::Decoding::Running) return true;
        return false;
    };
    while (running() && queue.waitUntilPosted(5000)) queue.drain();
    std::vector<std::string> decoded;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (audio->decoding(ids[i]) == engine::MixerAudio::Decoding::Decoded) decoded.push_back(kDecodeSet[i]);
    return decoded;
}

}  // namespace

TEST(MixerAudio, EveryClipDecodesOnEveryFreshOpenWithManyLoadedAtOnce) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    engine::LogCapture log;
    for (int round = 0; round < 20; ++round) EXPECT_EQ(decodeAll(clips().dir.path()), kDecodeSet) << "round " << round;
    EXPECT_FALSE(log.contains("cannot decode"));
    EXPECT_FALSE(log.contains("DECODER FAULT"));
}

// The decoders are set up once a process: what breaks them shows on a fresh
// process only, so this runs the next test in fresh copies of this program.
TEST(MixerAudio, EveryClipDecodesInEveryFreshProcess) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    testsupport::TempDir out;
    for (int run = 0; run < 25; ++run) {
        const std::string report = out.file("run" + std::to_string(run) + ".txt");
        const std::string cmd = "FABLORIN_DECODE_DIR=" + clips().dir.path() + " FABLORIN_DECODE_REPORT=" + report +
                                " " + self + " --gtest_filter=MixerAudio.DecodeChild >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "run " << run;
        std::string expected;
        for (const auto& name : kDecodeSet) expected += name + "\n";
        EXPECT_EQ(testsupport::readFile(report), expected) << "run " << run;
    }
}

TEST(MixerAudio, DecodeChild) {
    const char* dir = std::getenv("FABLORIN_DECODE_DIR");
    const char* report = std::getenv("FABLORIN_DECODE_REPORT");
    if (!dir || !report) GTEST_SKIP() << "run by EveryClipDecodesInEveryFreshProcess";
    std::string lines;
    for (const auto& name : decodeAll(dir)) lines += name + "\n";
    testsupport::writeFile(report, lines);
}

// A decode kept from its decoder past the decoder's time limit (here the load lock is held, as a
// busy machine keeps a core from it) is not given up, for it does no work meanwhile: it and the one
// waiting behind it decode once they can.
TEST(MixerAudio, DecodesKeptWaitingPastTheTimeLimitAreNotGivenUp) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    engine::LogCapture log;
    engine::AsyncQueue queue;
    auto audio = engine::MixerAudio::open(queue);
    ASSERT_NE(audio, nullptr);
    using Decoding = engine::MixerAudio::Decoding;
    std::unique_lock<std::timed_mutex> load(engine::mixerLoadMutex());
    const SoundId first = audio->loadSound(clips().path("vbr48.mp3")).value();
    const SoundId second = audio->loadSound(clips().path("tone.wav")).value();
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(1.5 * engine::MixerAudio::kDecodeTimeLimitMs));
    while (std::chrono::steady_clock::now() < until) {
        audio->update(0);  // as the loop's frames look at the decodes
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(audio->decoding(first), Decoding::Running);
    EXPECT_EQ(audio->decoding(second), Decoding::Running);
    load.unlock();
    auto running = [&] { return audio->decoding(first) == Decoding::Running || audio->decoding(second) == Decoding::Running; };
    while (running() && queue.waitUntilPosted(5000)) queue.drain();
    EXPECT_EQ(audio->decoding(first), Decoding::Decoded);
    EXPECT_EQ(audio->decoding(second), Decoding::Decoded);
    EXPECT_FALSE(log.contains("gave up decoding"));
}

// A decode holds the audio device's lock while it runs (the mixer's MP3 load does): plays,
// stops, pauses and volume changes made meanwhile return at once and take effect, in order,
// when it ends. Here the device is held on another thread, so the decode cannot end until
// the channel calls have returned (or five seconds have passed).
TEST(MixerAudio, ChannelCallsDoNotWaitOnADecodeInProgress) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    engine::AsyncQueue queue;
    auto audio = engine::MixerAudio::open(queue);
    ASSERT_NE(audio, nullptr);
    const SoundId tone = audio->loadSound(clips().path("tone.wav")).value();
    auto decoding = [&](SoundId id) { return audio->decoding(id) == engine::MixerAudio::Decoding::Running; };
    while (decoding(tone) && queue.waitUntilPosted(5000)) queue.drain();
    ASSERT_EQ(audio->decoding(tone), engine::MixerAudio::Decoding::Decoded);

    const SDL_AudioDeviceID device = playingDevice();
    ASSERT_NE(device, 0u);
    std::atomic<bool> held{false}, returned{false}, heldOnReturn{false};
    std::thread holder([&] {
        SDL_LockAudioDevice(device);
        held = true;
        for (int i = 0; i < 5000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        heldOnReturn = returned.load();
        SDL_UnlockAudioDevice(device);
    });
    while (!held) std::this_thread::yield();
    const SoundId mp3 = audio->loadSound(clips().path("vbr48.mp3")).value();
    // The worker holds the load lock once the decode runs.
    bool running = false;
    for (int i = 0; i < 5000 && !running; ++i) {
        std::unique_lock<std::timed_mutex> load(engine::mixerLoadMutex(), std::try_to_lock);
        running = !load.owns_lock();
        if (!running) {
            load.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_TRUE(running);

    audio->play(tone, {.channel = 3}).value();
    audio->setVolume(0.5f, 3);
    audio->pause(3);
    audio->resume(3);
    audio->stop(3);
    audio->play(tone, {.channel = 4}).value();
    returned = true;
    holder.join();
    EXPECT_TRUE(heldOnReturn) << "a channel call waited for the decode";

    while (decoding(mp3) && queue.waitUntilPosted(5000)) queue.drain();
    EXPECT_EQ(audio->decoding(mp3), engine::MixerAudio::Decoding::Decoded);
    EXPECT_EQ(Mix_Playing(2), 0);  // stopped after it started
    EXPECT_EQ(Mix_Playing(3), 1);
    EXPECT_TRUE(audio->isChannelPlaying(4));
}

namespace {

// Holds the mixer's load lock on a thread of its own, as another decode does, until released.
class LoadLockHolder {
public:
    LoadLockHolder() : thread_([this] {
        std::unique_lock<std::timed_mutex> load(engine::mixerLoadMutex());
        held_ = true;
        while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }) {
        while (!held_) std::this_thread::yield();
    }
    ~LoadLockHolder() { release(); }
    void release() {
        release_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> held_{false}, release_{false};
    std::thread thread_;
};

// True once the decode worker holds the load lock (at most 5 s).
bool workerHoldsTheLoadLock() {
    for (int i = 0; i < 5000; ++i) {
        std::unique_lock<std::timed_mutex> load(engine::mixerLoadMutex(), std::try_to_lock);
        if (!load.owns_lock()) return true;
        load.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

// A flush that starts while a decode runs waits for its end and then runs what was put off
// behind it (the device is held here so that the decode is still running at the flush).
TEST(DecodeQueue, AFlushWaitsOutTheRunningDecodeAndRunsWhatWasPutOff) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    engine::AsyncQueue queue;
    auto audio = engine::MixerAudio::open(queue);  // decodes convert to the open device's format
    ASSERT_NE(audio, nullptr);
    const SDL_AudioDeviceID device = playingDevice();
    ASSERT_NE(device, 0u);
    std::atomic<bool> held{false}, flushing{false};
    std::thread holder([&] {
        SDL_LockAudioDevice(device);
        held = true;
        for (int i = 0; i < 5000 && !flushing; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SDL_UnlockAudioDevice(device);
    });
    while (!held) std::this_thread::yield();
    engine::DecodeQueue decodes;
    auto job = decodes.push(clips().path("vbr48.mp3"));
    EXPECT_TRUE(workerHoldsTheLoadLock());
    bool ran = false;
    decodes.mixerCall([&] { ran = true; });
    EXPECT_FALSE(ran);
    flushing = true;
    EXPECT_TRUE(decodes.flushMixerCalls(std::chrono::seconds(10)));
    EXPECT_TRUE(ran);
    holder.join();
    decodes.drop(*job);
}

// The queue goes while another holds the load lock, with a decode done and not taken, and
// with a decode running behind it or none: the flush gives up, yet every clip a decode made
// is freed (the leak checker of the sanitizer build sees the rest).
TEST(DecodeQueue, GoneWhileAnotherHoldsTheLoadLockItFreesEveryClipItsDecodesMade) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    engine::AsyncQueue queue;
    auto audio = engine::MixerAudio::open(queue);
    ASSERT_NE(audio, nullptr);
    for (const bool decoding : {true, false}) {
        SCOPED_TRACE(decoding ? "a decode running" : "no decode running");
        std::atomic<int> ended{0};
        auto decodes = std::make_unique<engine::DecodeQueue>([&] { ++ended; });
        auto done = decodes->push(clips().path("tone.mp3"));
        for (int i = 0; i < 10000 && ended == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(ended, 1);
        LoadLockHolder other;
        std::shared_ptr<engine::DecodeQueue::Job> running;
        if (decoding) {
            running = decodes->push(clips().path("tone.mp3"));
            for (int i = 0; i < 5000 && !decodes->poll(*running).running; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(decodes->poll(*running).running);
        }
        decodes->drop(*done);  // its clip is freed once the load lock is free
        EXPECT_FALSE(decodes->flushMixerCalls(std::chrono::milliseconds(50)));
        decodes.reset();  // the running decode is not dropped by hand: the queue drops it
        other.release();
        // The worker lets go of the running job once it has ended and freed its clip.
        for (int i = 0; i < 10000 && running && running.use_count() > 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (running) {
            EXPECT_EQ(running.use_count(), 1);
        }
    }
}
