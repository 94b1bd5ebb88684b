#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/audio/AudioFile.h"
#include "platform/audio/CaptureRecorder.h"
#include "platform/audio/HeadlessRecorder.h"
#include "platform/audio/WavWriter.h"
#include "support/test_support.h"

namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
           (static_cast<unsigned char>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// The header of a 16-bit PCM mono WAV whose sizes agree with the file.
void expectMonoPcmWav(const std::string& path, int rate) {
    const std::string b = testsupport::readFile(path);
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(b, 20), 1);  // PCM
    EXPECT_EQ(le16(b, 22), 1);  // mono
    EXPECT_EQ(le32(b, 24), static_cast<std::uint32_t>(rate));
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(le32(b, 40), b.size() - 44);
}

std::size_t filesIn(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

}  // namespace

TEST(HeadlessRecorder, TwoSecondsOnTheClockGiveATwoSecondWav) {
    testsupport::HeadlessApp app;
    auto& rec = app->recorder();
    const std::string path = app->files().path("12_3.wav", engine::Folder::Documents);
    ASSERT_TRUE(rec.start(path).ok());
    EXPECT_TRUE(rec.isRecording());
    EXPECT_FALSE(rec.start(path).ok());  // one at a time
    app->advance(2000);
    auto ms = rec.stop();
    ASSERT_TRUE(ms.ok());
    EXPECT_NEAR(ms.value(), 2000, 1);
    EXPECT_FALSE(rec.isRecording());
    expectMonoPcmWav(path, rec.sampleRate());
    auto clip = app->audio().loadSound(path);
    ASSERT_TRUE(clip.ok());
    EXPECT_NEAR(app->audio().getDuration(clip.value()).value(), 2000, 30);
    EXPECT_EQ(filesIn(app.docs.path()), 1u);  // no temporary file left
    EXPECT_FALSE(rec.stop().ok());
}

TEST(HeadlessRecorder, ANewRecordingReplacesTheFileOnlyWhenItStops) {
    testsupport::HeadlessApp app;
    auto& rec = app->recorder();
    const std::string path = app->files().path("12_3.wav", engine::Folder::Documents);
    ASSERT_TRUE(rec.start(path).ok());
    app->advance(500);
    ASSERT_TRUE(rec.stop().ok());
    const std::string first = testsupport::readFile(path);
    rec.setSampleRate(8000);
    ASSERT_TRUE(rec.start(path).ok());
    app->advance(1000);
    EXPECT_EQ(testsupport::readFile(path), first);  // the earlier recording stays until the new one is whole
    ASSERT_TRUE(rec.stop().ok());
    expectMonoPcmWav(path, 8000);
    EXPECT_NEAR(engine::audioFileDurationMs(path).value(), 1000, 1);
}

TEST(HeadlessRecorder, AFileThatCannotBeMadeIsRefused) {
    testsupport::HeadlessApp app;
    testsupport::writeFile(app.docs.file("plain"), "x");
    engine::LogCapture log;
    EXPECT_FALSE(app->recorder().start(app.docs.file("plain/inside/a.wav")).ok());
    EXPECT_FALSE(app->recorder().isRecording());
    EXPECT_TRUE(log.contains("recorder : "));
}

TEST(CaptureRecorder, ADeviceThatCannotBeOpenedIsARefusal) {
    testsupport::TempDir dir;
    engine::CaptureRecorder rec("no such capture device");
    engine::LogCapture log;
    auto s = rec.start(dir.file("a.wav"));
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(rec.isRecording());
    EXPECT_TRUE(log.contains("recorder : no capture device"));
    EXPECT_EQ(filesIn(dir.path()), 0u);
}

TEST(CaptureRecorder, TheDefaultDeviceRecordsOrRefusesCleanly) {
    testsupport::TempDir dir;
    engine::CaptureRecorder rec;
    engine::LogCapture log;
    if (!rec.start(dir.file("a.wav")).ok()) {  // no capture device here
        EXPECT_TRUE(log.contains("recorder : "));
        EXPECT_EQ(filesIn(dir.path()), 0u);
        return;
    }
    ASSERT_TRUE(rec.waitForSamples(static_cast<std::size_t>(rec.sampleRate() / 10), 5000));  // a tenth of a second, from the device's thread
    auto ms = rec.stop();
    ASSERT_TRUE(ms.ok());
    expectMonoPcmWav(dir.file("a.wav"), rec.sampleRate());
    EXPECT_GT(ms.value(), 0);
    EXPECT_NEAR(engine::audioFileDurationMs(dir.file("a.wav")).value(), ms.value(), 1);
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

// A recording stops growing at the room its disk had and is completed whole with
// what fit; too little room refuses the start.
TEST(HeadlessRecorder, TheFreeSpaceLimitsTheRecordingWhichStaysWhole) {
    constexpr std::uint64_t kSecond = 22050 * 2;
    struct Case {
        const char* name;
        std::uint64_t room;  // beyond the reserve and the header
        bool starts;
        double ms;  // after 3 s on the clock
    };
    const Case cases[] = {
        {"plenty", 100 * kSecond, true, 3000},
        {"room for 1.5 s", kSecond * 3 / 2, true, 1500},
        {"room for an odd byte count", kSecond + 1, true, 1000},
        {"room for just under a second", kSecond - 2, false, 0},
        {"none", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessApp app;
        auto& rec = app->recorder();
        const std::uint64_t free = engine::Recorder::kReserveBytes + 44 + c.room;
        std::string asked;
        rec.setFreeBytes([&](const std::string& folder) {
            asked = folder;
            return free;
        });
        const std::string path = app->files().path("12_3.wav", engine::Folder::Documents);
        ASSERT_EQ(rec.start(path).ok(), c.starts);
        EXPECT_EQ(asked, std::filesystem::path(path).parent_path().string());
        EXPECT_EQ(rec.outOfRoom(), !c.starts);
        if (!c.starts) {
            EXPECT_EQ(filesIn(app.docs.path()), 0u);
            continue;
        }
        app->advance(1000);
        EXPECT_EQ(rec.outOfRoom(), c.ms < 1000);
        app->advance(2000);
        EXPECT_EQ(rec.outOfRoom(), c.ms < 3000);
        auto ms = rec.stop();
        ASSERT_TRUE(ms.ok());
        EXPECT_NEAR(ms.value(), c.ms, 1);
        expectMonoPcmWav(path, rec.sampleRate());
        EXPECT_LE(std::filesystem::file_size(path), 44 + c.room);
        EXPECT_EQ(filesIn(app.docs.path()), 1u);
    }
}

// A recording without a sample (the device gave none, or it stopped at once) leaves
// no file, not even an empty WAV, and an earlier recording at its path stays.
TEST(HeadlessRecorder, ARecordingWithoutASampleFailsAndLeavesTheEarlierFile) {
    struct Case {
        const char* name;
        bool delivering;
        double ms;  // on the clock before the stop
    };
    const Case cases[] = {{"the device gives nothing", false, 2000}, {"stopped at once", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessApp app;
        auto& rec = dynamic_cast<engine::HeadlessRecorder&>(app->recorder());
        rec.setDelivering(c.delivering);
        const std::string path = app->files().path("12_3.wav", engine::Folder::Documents);
        testsupport::writeFile(path, "the earlier recording");
        ASSERT_TRUE(rec.start(path).ok());
        app->advance(c.ms);
        EXPECT_FALSE(rec.outOfRoom());
        engine::LogCapture log;
        EXPECT_FALSE(rec.stop().ok());
        EXPECT_TRUE(log.contains("recorder : nothing was captured"));
        EXPECT_FALSE(rec.isRecording());
        EXPECT_EQ(testsupport::readFile(path), "the earlier recording");
        EXPECT_EQ(filesIn(app.docs.path()), 1u);
        // The next recording, with samples, is whole.
        rec.setDelivering(true);
        ASSERT_TRUE(rec.start(path).ok());
        app->advance(500);
        ASSERT_TRUE(rec.stop().ok());
        EXPECT_NEAR(engine::audioFileDurationMs(path).value(), 500, 1);
    }
}

// Stopped before the device's first samples can have come, a capture leaves a whole
// recording or none, never a WAV without a sample.
TEST(CaptureRecorder, StoppedAtOnceItLeavesAWholeRecordingOrNone) {
    testsupport::TempDir dir;
    engine::CaptureRecorder rec;
    if (!rec.start(dir.file("a.wav")).ok()) return;  // no capture device here
    auto ms = rec.stop();
    if (!ms.ok()) {
        EXPECT_EQ(filesIn(dir.path()), 0u);
        return;
    }
    EXPECT_GT(ms.value(), 0);
    expectMonoPcmWav(dir.file("a.wav"), rec.sampleRate());
    EXPECT_GT(std::filesystem::file_size(dir.file("a.wav")), 44u);
}

// A recording a kill cut short leaves its temp with the header of an empty file: it
// is completed over the whole frames it holds, and is a temp of a writer gone. A
// temp with no header of ours, or no file, is refused and left as it is.
TEST(WavWriter, ATempLeftByAKillIsCompletedOverItsWholeFrames) {
    testsupport::TempDir dir;
    const std::string path = dir.file("12_3.wav");
    const std::string temp = testsupport::recordingLeftByAKill(path, 11025, 22050);
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(engine::Files::staleTempsOf(path, ".rec"), std::vector<std::string>{temp});
    EXPECT_EQ(le32(testsupport::readFile(dir.file(temp)), 40), 0u);  // as the kill left it
    {
        std::ofstream half(dir.file(temp), std::ios::app | std::ios::binary);
        half.put('\x7f');  // half a frame landed
    }
    auto frames = engine::WavWriter::complete(dir.file(temp));
    ASSERT_TRUE(frames.ok()) << frames.error();
    EXPECT_EQ(frames.value(), 11025u);
    expectMonoPcmWav(dir.file(temp), 22050);
    EXPECT_NEAR(engine::audioFileDurationMs(dir.file(temp)).value(), 500, 1);

    const std::string empty = testsupport::recordingLeftByAKill(dir.file("12_4.wav"), 0);
    EXPECT_EQ(engine::WavWriter::complete(dir.file(empty)).value(), 0u);
    testsupport::writeFile(dir.file("short"), "RIFF");
    testsupport::writeFile(dir.file("noise"), std::string(4410, 'x'));
    std::filesystem::create_directory(dir.file("folder"));
    for (const char* bad : {"short", "noise", "folder", "none"}) {
        SCOPED_TRACE(bad);
        const std::string before = std::filesystem::is_regular_file(dir.file(bad)) ? testsupport::readFile(dir.file(bad)) : "";
        EXPECT_FALSE(engine::WavWriter::complete(dir.file(bad)).ok());
        if (!before.empty()) {
            EXPECT_EQ(testsupport::readFile(dir.file(bad)), before);
        }
    }
}

// A take that holds sound is never removed, whatever fails: a temp that cannot take its
// name (here a folder stands in its place, as a full folder or a disk error would refuse
// the rename) stays, its header complete; one without a sample goes.
TEST(WavWriter, ATempHoldingSoundIsKeptWhenItCannotTakeItsName) {
    struct Case {
        const char* name;
        std::uint64_t frames;
        int end;  // 0 finish, 1 abandon, 2 the writer destroyed
        bool kept;
    };
    const Case cases[] = {
        {"finish, sound", 11025, 0, true},  {"finish, nothing", 0, 0, false},
        {"abandon, sound", 11025, 1, true}, {"abandon, nothing", 0, 1, false},
        {"destroyed, sound", 11025, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string path = dir.file("12_3.wav");
        std::string kept;
        {
            engine::WavWriter w;
            ASSERT_TRUE(w.open(path, 22050).ok());
            ASSERT_TRUE(c.frames == 0 || w.appendSilence(c.frames));
            std::filesystem::create_directories(dir.file("12_3.wav/in the way"));
            if (c.end == 0) {
                const engine::Status s = w.finish();
                ASSERT_FALSE(s.ok());
                EXPECT_NE(s.error().find("cannot write " + path), std::string::npos) << s.error();
            }
            if (c.end == 1) w.abandon();
            if (c.end != 2) kept = w.keptTemp();
        }
        std::vector<std::string> temps;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.is_regular_file()) temps.push_back(e.path().filename().string());
        if (!c.kept) {
            EXPECT_TRUE(temps.empty()) << testing::PrintToString(temps);
            EXPECT_TRUE(kept.empty());
            continue;
        }
        ASSERT_EQ(temps.size(), 1u);
        if (c.end != 2) {
            EXPECT_EQ(std::filesystem::path(kept).filename().string(), temps[0]);
        }
        // Completed now or by a later start: the sound is all there.
        ASSERT_TRUE(engine::WavWriter::complete(dir.file(temps[0])).ok());
        expectMonoPcmWav(dir.file(temps[0]), 22050);
        EXPECT_NEAR(engine::audioFileDurationMs(dir.file(temps[0])).value(), 500, 1);
    }
}
