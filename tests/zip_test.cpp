/*
 * Builds archives with libzip in temporary folders, extracts them through a headless app and
 * compares the reported events and the files on disk with what the entries should give. Most tests
 * go through makeZip(), extract() and tree() in that order, and read the outcome from the last
 * event. Refused and failed archives are expected to leave the destination as it was, which is why
 * many tests put a file there first. The file lists, byte totals and folder counts in the checks
 * are worked out from goodEntries(), so a change to that list must be carried through them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <random>

#include "platform/Log.h"
#include "platform/ProcessIdentity.h"
#include "platform/zip/EntryPath.h"
#include "support/test_support.h"

using engine::UnzipEvent;
using Phase = engine::UnzipEvent::Phase;
namespace fs = std::filesystem;

namespace {

// Filled as an aggregate in the order name, data, kind, store, so the order of the fields matters
// to every list below. For a Link the data is the link's target; for a Dir it is ignored.
struct Entry {
    std::string name;
    std::string data;
    enum Kind { File, Dir, Link } kind = File;
    bool store = false;  // no compression
};

// The same seed and length give the same bytes on each call, which lets goodTree() and the tests
// build the expected content again instead of passing it around. About one byte in seven is drawn
// from the full range, the others from a to d.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + rng() % 4);  // compresses somewhat
    return s;
}

// Returns void because the ASSERT macros need it. Entries are added in the order given, and the
// tests rely on that order in the lists they expect.
void makeZip(const std::string& path, const std::vector<Entry>& entries) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& e : entries) {
        if (e.kind == Entry::Dir) {
            ASSERT_GE(zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_RAW), 0) << e.name;
            continue;
        }
        // The last argument 0 leaves the buffer with the caller. libzip reads it only in
        // zip_close(), so the entries must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
        const zip_int64_t i = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << e.name << ": " << zip_strerror(z);
        if (e.store) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        // The upper 16 bits of the external attributes carry the Unix mode. S_IFLNK there marks
        // the entry as a symbolic link, whose content is the path it points to.
        if (e.kind == Entry::Link)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Every file under dir (relative path -> content); folders as "name/".
std::map<std::string, std::string> tree(const std::string& dir) {
    std::map<std::string, std::string> out;
    // With the error code a folder that doesn't exist gives an empty map instead of an exception,
    // so an empty tree covers both a destination never made and one left empty.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(dir).string();
        // Asked first, because is_directory() follows links and would report a link to a folder as
        // a folder. The iterator doesn't go into linked folders by default.
        if (it->is_symlink()) out[rel] = "->link";
        else if (it->is_directory()) out[rel + "/"] = "";
        else out[rel] = testsupport::readFile(it->path().string());
    }
    return out;
}

// Collects the events in the order they arrive. Any phase other than Progress ends a run; last()
// needs at least one event, so finished() is the check to make before it.
struct Outcome {
    std::vector<UnzipEvent> events;
    bool finished() const { return !events.empty() && events.back().phase != Phase::Progress; }
    const UnzipEvent& last() const { return events.back(); }
};

// Drives the app until a closing event arrives or the limit of 5000 runs out. In the second case
// the outcome comes back unfinished, with only Progress events or none at all.
Outcome extract(testsupport::HeadlessApp& app, const std::string& archive, const std::string& dest,
                engine::UnzipOptions options = {}) {
    Outcome o;
    app->zip().extract(archive, dest, [&o](const UnzipEvent& e) { o.events.push_back(e); }, options);
    app->runUntil([&] { return o.finished(); }, 5000);
    app->advance(50);  // nothing may follow the last event
    return o;
}

// Six entries, five of them files: one stored without compression, one in nested folders that have
// no entries of their own, an explicit empty folder, and a name with "./" and "//" that has to be
// tidied to dot/x.txt. goodTree() picks contents by position (0, 1 and 5), so new entries belong
// at the end.
std::vector<Entry> goodEntries() {
    return {{"images/p1_a.png", randomBytes(300000, 1)},
            {"effect/qm_r_b01/p3_en_1.mp3", randomBytes(20000, 2), Entry::File, true},
            {"top.txt", "hello"},
            {"emptydir/", "", Entry::Dir},
            {"./dot//x.txt", "dotted"},
            {"images/p2_b.png", randomBytes(5000, 3)}};
}

// What goodEntries() extract to (tree()).
std::map<std::string, std::string> goodTree() {
    // A second call gives the same bytes, as the seeds are fixed. Folders that exist only as part
    // of a file's path, such as effect/, are expected as well.
    const auto entries = goodEntries();
    return {{"dot/", ""},
            {"dot/x.txt", "dotted"},
            {"effect/", ""},
            {"effect/qm_r_b01/", ""},
            {"effect/qm_r_b01/p3_en_1.mp3", entries[1].data},
            {"emptydir/", ""},
            {"images/", ""},
            {"images/p1_a.png", entries[0].data},
            {"images/p2_b.png", entries[5].data},
            {"top.txt", "hello"}};
}

}  // namespace

TEST(EntryPath, AcceptsPlainRelativePathsOnly) {
    // Each pair is the name and the path it becomes. "." parts, doubled slashes and a trailing
    // slash drop out, so "./" becomes the empty path; dots count as a step up only when ".." is a
    // whole part, so "..a/b.." stays.
    const std::vector<std::pair<std::string, std::string>> ok = {
        {"a.txt", "a.txt"}, {"images/p1_a.png", "images/p1_a.png"}, {"./a//b/./c", "a/b/c"},
        {"dir/", "dir"},    {"..a/b..", "..a/b.."},                  {"./", ""}};
    for (const auto& [name, path] : ok) {
        auto p = engine::entryPath(name);
        ASSERT_TRUE(p.ok()) << name;
        EXPECT_EQ(p.value(), path);
    }
    // "a/.." is refused although it would lead back to the destination itself: a ".." part is not
    // resolved but rejected wherever it stands.
    for (const std::string bad : {"", "/abs", "../x", "a/../../x", "a/..", "a\\..\\b", "C:/x", "c:x", "a\x01"})
        EXPECT_FALSE(engine::entryPath(bad).ok()) << bad;
}

TEST(Zip, AGoodArchiveExtractsByteIdenticalAndListsItsFiles) {
    testsupport::TempDir work;
    const auto entries = goodEntries();
    makeZip(work.file("good.zip"), entries);
    testsupport::HeadlessApp app;
    const std::string dest = work.file("docs");
    // Already there with other content, so the run has to replace a file as well as create new
    // ones.
    testsupport::writeFile(dest + "/top.txt", "an older file, replaced");
    Outcome o = extract(app, work.file("good.zip"), dest);
    ASSERT_TRUE(o.finished());
    ASSERT_EQ(o.last().phase, Phase::Done) << o.last().reason;
    // Files only, in the archive's order and with tidied paths: emptydir/ is not listed, and
    // "./dot//x.txt" appears as dot/x.txt.
    const std::vector<std::string> listed = {"images/p1_a.png", "effect/qm_r_b01/p3_en_1.mp3", "top.txt", "dot/x.txt",
                                             "images/p2_b.png"};
    EXPECT_EQ(o.last().entries, listed);
    EXPECT_EQ(tree(dest), goodTree());  // no temporary files left
    // Progress: totals fixed, counts growing, ending complete.
    std::uint64_t bytes = 0;
    // Stops before the closing event. Writing the bound as i + 1 keeps it right for an empty list
    // too, where size() - 1 would wrap round.
    for (std::size_t i = 0; i + 1 < o.events.size(); ++i) {
        const auto& p = o.events[i].progress;
        EXPECT_EQ(o.events[i].phase, Phase::Progress);
        EXPECT_EQ(p.entriesTotal, 5u);
        // 300000 + 20000 + 5 + 6 + 5000 bytes in the five files; the folder entry adds neither to
        // this total nor to the count of entries.
        EXPECT_EQ(p.bytesTotal, 325011u);
        EXPECT_GE(p.bytesDone, bytes);
        bytes = p.bytesDone;
    }
    // The event just before Done is the last progress report, and it must already show everything
    // as written.
    EXPECT_EQ(o.events[o.events.size() - 2].progress.entriesDone, 5u);
    EXPECT_EQ(bytes, 325011u);
}

TEST(Zip, AnArchiveFromTheZipCommandExtractsOnSeveralThreads) {
    testsupport::TempDir work;
    std::map<std::string, std::string> files;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "images/p" + std::to_string(i) + "_x.png";
        // Each file has its own seed and a length one byte more than the one before, so content
        // that ended up under another entry's name would show.
        files[name] = randomBytes(200 * 1024 + static_cast<std::size_t>(i), static_cast<unsigned>(i));
        testsupport::writeFile(work.file("src/" + name), files[name]);
    }
    // Added after the files are written, since it stands for the folder itself, which tree() lists
    // but the event's entries do not.
    files["images/"] = "";
    // The change of folder makes the stored names start at images/. The archive lands one level up
    // in the work folder, outside what is being packed.
    ASSERT_EQ(std::system(("cd " + work.file("src") + " && zip -q -r ../cmd.zip images").c_str()), 0);
    testsupport::HeadlessApp app;
    Outcome o = extract(app, work.file("cmd.zip"), work.file("out"));
    ASSERT_EQ(o.last().phase, Phase::Done) << o.last().reason;
    EXPECT_EQ(o.last().entries.size(), 24u);
    EXPECT_EQ(tree(work.file("out")), files);
}

TEST(Zip, BadEntriesRefuseTheWholeArchive) {
    struct Case {
        Entry bad;
        std::string reason;
    };
    // The reason is a fragment that the error must contain. The last case clashes with
    // goodEntries(), where images/p1_a.png is a file and so can't also be a folder.
    const std::vector<Case> cases = {
        {{"../x", "escaped"}, "\"..\""},
        {{"a/../../x", "escaped"}, "\"..\""},
        {{"/abs", "absolute"}, "absolute"},
        {{"a\\..\\b", "backslash"}, "backslash"},
        {{"C:/x", "drive"}, "drive"},
        {{"link", "/etc/passwd", Entry::Link}, "link"},
        {{"images/p1_a.png/inner", "clash"}, "a folder of the same name"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir work;
        auto entries = goodEntries();
        // Placed third, so good entries stand before and after the bad one, and none of them may
        // be written either.
        entries.insert(entries.begin() + 2, c.bad);
        makeZip(work.file("bad.zip"), entries);
        // The destination is one level below the folder that is compared: "../x" and "a/../../x"
        // would both land in root/, where the tree would show them.
        const std::string dest = work.file("root/docs");
        testsupport::writeFile(dest + "/keep.txt", "kept");
        testsupport::HeadlessApp app;
        engine::LogCapture log;
        Outcome o = extract(app, work.file("bad.zip"), dest);
        EXPECT_TRUE(log.contains("unzip : " + work.file("bad.zip") + ": refused entry")) << c.bad.name;
        ASSERT_TRUE(o.finished()) << c.bad.name;
        EXPECT_EQ(o.last().phase, Phase::Error) << c.bad.name;
        EXPECT_NE(o.last().reason.find("refused entry"), std::string::npos) << o.last().reason;
        EXPECT_NE(o.last().reason.find(c.reason), std::string::npos) << o.last().reason;
        EXPECT_EQ(tree(work.file("root")), (std::map<std::string, std::string>{{"docs/", ""}, {"docs/keep.txt", "kept"}}))
            << c.bad.name;
    }
}

// The caller's rule sees every entry's path (a folder's ending in "/") before
// anything is written; one refusal fails the whole archive with its reason.
TEST(Zip, TheCallersRuleRefusesAnEntryBeforeAnythingIsWritten) {
    testsupport::TempDir work;
    makeZip(work.file("good.zip"), goodEntries());
    int run = 0;
    // No entry has an empty path, so the first round refuses nothing and shows the full order of
    // calls. The others refuse a file, a folder and the last entry.
    for (const std::string refused : {"", "top.txt", "emptydir/", "images/p2_b.png"}) {
        SCOPED_TRACE(refused);
        std::vector<std::string> seen;
        engine::UnzipOptions options;
        // An empty string accepts the entry; any other text refuses it and becomes the end of the
        // error's reason.
        options.refuseEntry = [&](const std::string& path) {
            seen.push_back(path);
            return path == refused ? std::string("not ours") : std::string();
        };
        const std::string dest = work.file("docs-" + std::to_string(run++));
        testsupport::writeFile(dest + "/keep.txt", "kept");
        testsupport::HeadlessApp app;
        Outcome o = extract(app, work.file("good.zip"), dest, options);
        ASSERT_TRUE(o.finished());
        if (refused.empty()) {
            EXPECT_EQ(o.last().phase, Phase::Done) << o.last().reason;
            EXPECT_EQ(seen, (std::vector<std::string>{"images/p1_a.png", "effect/qm_r_b01/p3_en_1.mp3", "top.txt",
                                                      "emptydir/", "dot/x.txt", "images/p2_b.png"}));
            continue;
        }
        EXPECT_EQ(o.last().phase, Phase::Error);
        EXPECT_EQ(o.last().reason, "refused entry \"" + refused + "\": not ours");
        // The rule isn't asked again after a refusal: with "top.txt" refused, the third path is
        // the last one seen.
        EXPECT_EQ(seen.back(), refused);
        EXPECT_EQ(tree(dest), (std::map<std::string, std::string>{{"keep.txt", "kept"}}));
    }
}

TEST(Zip, TruncatedOrCorruptArchivesFailAndWriteNothing) {
    testsupport::TempDir work;
    auto entries = goodEntries();
    // The run of 4000 equal letters gives a place that can be found and altered in the archive's
    // bytes; the random part behind it makes the entry longer.
    const std::string marker = std::string(4000, 'M') + randomBytes(20000, 9);
    // Stored without compression, so the marker stands in the archive byte for byte and can be
    // searched for. Being the last entry, it fails with good entries before it, whose files must
    // not stay behind.
    entries.push_back({"later/stored.bin", marker, Entry::File, true});
    makeZip(work.file("good.zip"), entries);
    const std::string bytes = testsupport::readFile(work.file("good.zip"));
    // The record that ends a zip file is at least 22 bytes long, so losing 10 bytes breaks it
    // while all the entries' data is still there.
    testsupport::writeFile(work.file("cut-end.zip"), bytes.substr(0, bytes.size() - 10));
    testsupport::writeFile(work.file("half.zip"), bytes.substr(0, bytes.size() / 2));
    std::string corrupt = bytes;
    const auto at = corrupt.find(marker.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    // Position 2000 lies inside the run of 4000 letters, so one byte of content changes and
    // neither a header nor the length does.
    corrupt[at + 2000] ^= 0x55;  // the stored entry's checksum no longer matches
    testsupport::writeFile(work.file("corrupt.zip"), corrupt);
    testsupport::writeFile(work.file("text.zip"), "not an archive");
    // missing.zip is never written, so it covers an archive that can't be opened at all.
    for (const std::string name : {"cut-end.zip", "half.zip", "corrupt.zip", "text.zip", "missing.zip"}) {
        const std::string dest = work.file("docs-" + name);
        testsupport::writeFile(dest + "/keep.txt", "kept");
        testsupport::HeadlessApp app;
        Outcome o = extract(app, work.file(name), dest);
        ASSERT_TRUE(o.finished()) << name;
        EXPECT_EQ(o.last().phase, Phase::Error) << name;
        EXPECT_FALSE(o.last().reason.empty());
        EXPECT_EQ(tree(dest), (std::map<std::string, std::string>{{"keep.txt", "kept"}})) << name << " " << o.last().reason;
    }
}

TEST(Zip, ArchivesOverTheLimitsAreRefused) {
    testsupport::TempDir work;
    makeZip(work.file("a.zip"), goodEntries());  // 6 entries, 325011 bytes, 5 folders of 4096 bytes
    struct Case {
        engine::UnzipOptions options;
        std::string reason;
    };
    // The folders are dot, effect, effect/qm_r_b01, emptydir and images, 5 x 4096 = 20480 bytes.
    // With the 325011 of the files that makes 345491, so a bound of 345490 fails by one byte and
    // the last case just fits. The folder entry counts towards maxEntries, hence 6.
    const std::vector<Case> cases = {{{.maxEntries = 5}, "too many entries"},
                                     {{.maxTotalBytes = 325010}, "too large"},
                                     {{.maxTotalBytes = 345490}, "each of its 5 folders"},
                                     {{.maxEntries = 6, .maxTotalBytes = 345491}, ""}};
    for (const auto& c : cases) {
        testsupport::HeadlessApp app;
        const std::string dest = work.file("out" + std::to_string(c.options.maxEntries) + c.reason);
        Outcome o = extract(app, work.file("a.zip"), dest, c.options);
        ASSERT_TRUE(o.finished());
        if (c.reason.empty()) {
            EXPECT_EQ(o.last().phase, Phase::Done) << o.last().reason;
        } else {
            EXPECT_EQ(o.last().phase, Phase::Error);
            EXPECT_NE(o.last().reason.find(c.reason), std::string::npos) << o.last().reason;
            EXPECT_TRUE(tree(dest).empty());
        }
    }
}

TEST(Zip, ALinkInTheDestinationIsNotFollowed) {
    testsupport::TempDir work;
    makeZip(work.file("a.zip"), goodEntries());
    fs::create_directories(work.file("outside"));
    fs::create_directories(work.file("docs"));
    // The archive's images/ files would be written through this link into outside/ if it were
    // followed.
    fs::create_directory_symlink(work.file("outside"), work.file("docs/images"));
    testsupport::HeadlessApp app;
    Outcome o = extract(app, work.file("a.zip"), work.file("docs"));
    EXPECT_EQ(o.last().phase, Phase::Error);
    EXPECT_NE(o.last().reason.find("in the way"), std::string::npos) << o.last().reason;
    EXPECT_TRUE(tree(work.file("outside")).empty());
    // The link itself stays, and folders such as effect/ that the archive would have made are not
    // left behind.
    EXPECT_EQ(tree(work.file("docs")), (std::map<std::string, std::string>{{"images", "->link"}}));
}

TEST(Zip, CancelStopsEventsAndRemovesWhatTheRunWrote) {
    testsupport::TempDir work;
    std::vector<Entry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({"big/f" + std::to_string(i), std::string(1 << 20, static_cast<char>('a' + i % 26)), Entry::File, true});
    makeZip(work.file("big.zip"), entries);
    testsupport::HeadlessApp app;
    Outcome o;
    // Cancelled at once, long before 40 MB are written.
    const auto id = app->zip().extract(work.file("big.zip"), work.file("docs"), [&o](const UnzipEvent& e) {
        o.events.push_back(e);
    });
    // No frame has run since extract() returned, so not one event has been delivered yet. The
    // second call shows that cancelling an id twice does no harm.
    app->zip().cancel(id);
    app->zip().cancel(id);
    EXPECT_FALSE(app->zip().isActive(id));
    // Jobs may still be running after the cancel, so the disk is looked at only once none is in
    // flight. The advance after it gives a late event the chance to show up.
    EXPECT_TRUE(app->runUntil([&] { return app->async().jobsInFlight() == 0; }, 3000));
    app->advance(200);
    EXPECT_TRUE(o.events.empty());
    EXPECT_TRUE(tree(work.file("docs")).empty());
}

TEST(Zip, AnEmptyArchiveSucceedsWithNoEntries) {
    testsupport::TempDir work;
    // Holds a folder entry but no file: the folder is created, yet the list of entries stays
    // empty.
    makeZip(work.file("empty.zip"), {{"only/", "", Entry::Dir}});
    testsupport::HeadlessApp app;
    Outcome o = extract(app, work.file("empty.zip"), work.file("docs"));
    ASSERT_EQ(o.last().phase, Phase::Done) << o.last().reason;
    EXPECT_TRUE(o.last().entries.empty());
    EXPECT_EQ(tree(work.file("docs")), (std::map<std::string, std::string>{{"only/", ""}}));
}

TEST(Zip, ABombOfFilesOrFoldersAndAnArchiveBeyondTheFreeSpaceAreRefusedBeforeAnythingIsWritten) {
    testsupport::TempDir work;
    // 16 MB of zeros deflate to about 16 KB: a thousand to one.
    makeZip(work.file("bomb.zip"), {{"images/p1_pagein.png", "small"}, {"images/huge.png", std::string(16 << 20, '\0')}});
    // Text deflates well, but far from a bomb; a small file may deflate any amount.
    makeZip(work.file("plain.zip"), {{"text_data/a.json", randomBytes(2 << 20, 4)}, {"zeros.bin", std::string(500000, '\0')}});
    // Entries none of which is above the floor, a bomb together; a few of them are not.
    const auto zeros = [](int n, std::size_t size) {
        std::vector<Entry> out;
        for (int i = 0; i < n; ++i) out.push_back({"effect/z" + std::to_string(i) + ".mp3", std::string(size, '\0')});
        return out;
    };
    // 200 x 65536 bytes and one block of 4096 for effect/ make the 13111296 bytes in the expected
    // message. For the 20 entries of 1 MiB the sum is 20971520 + 4096 = 20975616.
    makeZip(work.file("small-bomb.zip"), zeros(200, 64 << 10));
    makeZip(work.file("floor-bomb.zip"), zeros(20, 1 << 20));
    makeZip(work.file("few-zeros.zip"), zeros(10, 64 << 10));
    // A folder takes a block on disk however little its entry packs to: folders count in the
    // size bound, the ratio and the free space. As found, 99,000 folder entries (13 MB) took
    // 388 MB. Here 300 folders and effect/: 301 blocks of 4096 bytes.
    const auto folders = [](int n, const std::string& clip = "") {
        std::vector<Entry> out;
        for (int i = 0; i < n; ++i) out.push_back({"effect/f" + std::to_string(i) + "/", "", Entry::Dir});
        // Stored, so the clip packs to its own 2097152 bytes. With 301 folder blocks the archive
        // unpacks to 3330048, a ratio of about 1.6, whereas the same folders alone have nothing
        // packed to set against their 1232896 bytes.
        if (!clip.empty()) out.push_back({"effect/clip.mp3", clip, Entry::File, true});
        return out;
    };
    makeZip(work.file("folders.zip"), folders(300));
    makeZip(work.file("few-folders.zip"), folders(20));
    makeZip(work.file("folders-and-clip.zip"), folders(300, randomBytes(2 << 20, 5)));  // packs to 2 MiB
    struct Case {
        const char* name;
        const char* archive;
        engine::UnzipOptions options;
        std::string reason;  // empty: extracts
    };
    // Stands in for the question of how much space is free and gives the same answer for any path,
    // so the results don't depend on the machine's disk.
    const auto freeBytes = [](std::uint64_t n) { return [n](const std::string&) { return n; }; };
    // plain.zip needs 2097152 + 500000 + 4096 = 2601248 bytes, and 3649824 with the margin of 1
    // MiB. So 2697152 free bytes hold the files but not the margin, and 3800000 are enough. With a
    // share of one half the need grows to 3901872, and the same 3800000 fall short. The clip with
    // 301 folders needs 3330048, one block more than the bound that counts only 300.
    const std::vector<Case> cases = {
        {"bomb", "bomb.zip", {}, "more than 100 to 1"},
        {"plain", "plain.zip", {}, ""},
        // (and a block for their folder)
        {"200 entries of 64 KiB of zeros", "small-bomb.zip", {}, "archive unpacks to 13111296 bytes from "},
        {"20 entries of 1 MiB of zeros", "floor-bomb.zip", {}, "archive unpacks to 20975616 bytes from "},
        {"10 entries of 64 KiB of zeros, under the floor", "few-zeros.zip", {}, ""},
        {"200 entries of 64 KiB of zeros, a ratio of 2000 allowed", "small-bomb.zip", {.maxRatio = 2000}, ""},
        // About 2.6 MB to unpack: the margin is 1 MiB or a tenth of the total, the larger.
        {"no room", "plain.zip", {.freeBytes = freeBytes(3u << 20)}, "not enough free space"},
        {"no room for the margin", "plain.zip", {.freeBytes = freeBytes((2u << 20) + 600000)}, "not enough free space"},
        {"room with the margin", "plain.zip", {.freeBytes = freeBytes(4u << 20)}, ""},
        {"a small book with 20 MB free", "plain.zip", {.freeBytes = freeBytes(20u << 20)}, ""},
        {"room by the default margin, none by half the total", "plain.zip",
         {.freeMarginBytes = 0, .freeMarginShare = 0.5, .freeBytes = freeBytes(3800000)}, "not enough free space"},
        {"room by the default margin", "plain.zip", {.freeBytes = freeBytes(3800000)}, ""},
        {"300 folder entries", "folders.zip", {}, "archive unpacks to 1232896 bytes from 0 (more than 100 to 1)"},
        {"20 folder entries, under the floor", "few-folders.zip", {}, ""},
        {"300 folders beside a clip", "folders-and-clip.zip", {}, ""},
        {"300 folders, a bound of 1 MiB", "folders.zip", {.maxTotalBytes = 1 << 20, .maxRatio = 1e9},
         "archive too large (more than 1048576 bytes) with a block of 4096 bytes for each of its 301 folders"},
        {"300 folders and a clip, a bound of the clip and 300 folders", "folders-and-clip.zip",
         {.maxTotalBytes = (2 << 20) + 300 * 4096}, "for each of its 301 folders"},
        {"300 folders and a clip, a bound of the clip and 301 folders", "folders-and-clip.zip",
         {.maxTotalBytes = (2 << 20) + 301 * 4096}, ""},
        {"300 folders and a clip, room for the clip alone", "folders-and-clip.zip",
         {.freeBytes = freeBytes((2u << 20) + (1u << 20) + 4096)}, "not enough free space: 3330048 bytes to unpack"},
        {"300 folders, a block of nothing", "folders.zip", {.folderBytes = 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessApp app;
        // Named after the case and not the archive, because several cases extract the same archive
        // and each needs an untouched destination.
        const std::string dest = work.file(std::string("out-") + c.name);
        engine::LogCapture log;
        Outcome o = extract(app, work.file(c.archive), dest, c.options);
        ASSERT_TRUE(o.finished());
        if (c.reason.empty()) {
            EXPECT_EQ(o.last().phase, Phase::Done) << o.last().reason;
            continue;
        }
        EXPECT_EQ(o.last().phase, Phase::Error);
        EXPECT_NE(o.last().reason.find(c.reason), std::string::npos) << o.last().reason;
        EXPECT_TRUE(log.contains("unzip : " + work.file(c.archive) + ": ")) << "a clear line";
        EXPECT_TRUE(tree(dest).empty());
    }
}

TEST(Zip, AFailureWhilePlacingPutsBackTheFilesItHadReplaced) {
    testsupport::TempDir work, docs;
    testsupport::writeFile(docs.file("a.txt"), "old a");
    testsupport::writeFile(docs.file("b/c.txt"), "old c");
    // A folder with something in it stands where the file z.txt should go, so that file can't be
    // put in place.
    testsupport::writeFile(docs.file("z.txt/in-the-way"), "a folder where the last file goes");
    // z.txt comes last, after two files that replace older ones and one that is new, so there is
    // something of each kind to undo.
    makeZip(work.file("a.zip"), {{"a.txt", "new a"}, {"b/c.txt", "new c"}, {"new.txt", "new"}, {"z.txt", "z"}});
    testsupport::HeadlessApp app;
    Outcome o = extract(app, work.file("a.zip"), docs.path());
    ASSERT_EQ(o.last().phase, Phase::Error);
    EXPECT_NE(o.last().reason.find("cannot write z.txt"), std::string::npos) << o.last().reason;
    // Both replaced files have their old content again, new.txt is gone, and no temporary or
    // second name is left, since the whole tree is compared.
    EXPECT_EQ(tree(docs.path()), (std::map<std::string, std::string>{{"a.txt", "old a"},
                                                                      {"b/", ""},
                                                                      {"b/c.txt", "old c"},
                                                                      {"z.txt/", ""},
                                                                      {"z.txt/in-the-way", "a folder where the last file goes"}}));
}

// A path deeper or longer than the options allow refuses the archive before any
// folder is made: as found, 25 entries 2,000 folders deep (1.0 MB) made 50,026
// folders (195 MB). A refusal's line shows a long name cut short.
TEST(Zip, PathsDeeperOrLongerThanTheBoundsAreRefusedBeforeAnythingIsWritten) {
    // The loop starts at 1, so the leaf counts as one of the parts: deep(3, "f") is "d/d/f". With
    // an empty leaf the path is a folder one part shorter, so deep(10, "") has 9 parts.
    const auto deep = [](int parts, const std::string& leaf) {
        std::string path;
        for (int i = 1; i < parts; ++i) path += "d/";
        return path + leaf;
    };
    std::vector<Entry> deepFiles;
    // 2000 times "d/" and a leaf such as "f0" make a path of 4002 bytes and 2001 parts.
    for (int i = 0; i < 25; ++i) deepFiles.push_back({deep(2001, "f" + std::to_string(i)), "x"});
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        engine::UnzipOptions options;
        std::string reason;  // empty: extracts
    };
    // The same files are refused first for their length and, once the length and ratio allow them,
    // for their depth. The other cases sit on either side of a bound: 9 parts against 8, and 40 +
    // 1 + 60 = 101 bytes against 100.
    const std::vector<Case> cases = {
        {"25 files 2,000 folders deep", deepFiles, {}, "\": a path of 4002 bytes (at most 1024)"},
        {"2,000 folders deep, a ratio and length that let it", deepFiles,
         {.maxPathBytes = 1u << 20, .maxRatio = 1e9}, "\": a path 2001 parts deep (at most 64)"},
        {"a folder entry one part too deep", {{deep(10, ""), "", Entry::Dir}}, {.maxPathParts = 8},
         "\": a path 9 parts deep (at most 8)"},
        {"as deep as allowed", {{deep(8, "f"), "x"}, {deep(9, ""), "", Entry::Dir}}, {.maxPathParts = 8}, ""},
        {"a byte too long", {{std::string(40, 'a') + "/" + std::string(60, 'b'), "x"}}, {.maxPathBytes = 100},
         "\": a path of 101 bytes (at most 100)"},
        {"as long as allowed", {{std::string(40, 'a') + "/" + std::string(59, 'b'), "x"}}, {.maxPathBytes = 100}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir work;
        makeZip(work.file("a.zip"), c.entries);
        const std::string dest = work.file("docs");
        testsupport::writeFile(dest + "/keep.txt", "kept");
        testsupport::HeadlessApp app;
        engine::LogCapture log;
        Outcome o = extract(app, work.file("a.zip"), dest, c.options);
        ASSERT_TRUE(o.finished());
        if (c.reason.empty()) {
            EXPECT_EQ(o.last().phase, Phase::Done) << o.last().reason;
            // One for each accepted case: the folder entry in the case with two entries is created
            // but not listed.
            EXPECT_EQ(o.last().entries.size(), 1u);
            continue;
        }
        EXPECT_EQ(o.last().phase, Phase::Error);
        // rfind() from position 0 can match only at the start, so this checks how the reason
        // begins.
        EXPECT_EQ(o.last().reason.rfind("refused entry \"", 0), 0u) << o.last().reason;
        EXPECT_NE(o.last().reason.find(c.reason), std::string::npos) << o.last().reason;
        // The names of 4002 bytes could not fit in this, so the reason can hold only a part of
        // them.
        EXPECT_LT(o.last().reason.size(), 300u) << "the name cut short";
        EXPECT_TRUE(log.contains("unzip : " + work.file("a.zip") + ": " + o.last().reason));
        EXPECT_EQ(tree(dest), (std::map<std::string, std::string>{{"keep.txt", "kept"}}));
    }
}

// Temporary names beside the files, and the second names of the files replaced, that
// a killed run left with this process's pid (as in a fresh container, where every
// launch has the same pid) fail nothing: the run takes other temporary names, and
// replaces a second name left where it needs one.
TEST(Zip, TempNamesThatADeadRunLeftArePassedOver) {
    testsupport::TempDir work;
    const auto entries = goodEntries();
    makeZip(work.file("good.zip"), entries);
    const std::string dest = work.file("docs");
    testsupport::writeFile(dest + "/top.txt", "an older file, replaced");
    // Kept apart because they are checked differently: the half pictures must all still be there
    // afterwards, while a second name may have been replaced by the run.
    std::map<std::string, std::string> temps, seconds;
    // Names are laid out for the plain pid and for the process's own identity text, numbers 0 to
    // 63 of each. Should the two texts be equal, the maps simply hold each name once.
    for (const std::string& mark : {std::to_string(::getpid()), engine::processIdentity::own()})
        for (int n = 0; n < 64; ++n) {
            const std::string tag = "." + mark + "_" + std::to_string(n) + ".unz";
            temps["images/.p1_a.png" + tag] = "a dead run's half picture";
            seconds[".top.txt" + tag + ".old"] = "a dead run's second name";
        }
    for (const auto* left : {&temps, &seconds})
        for (const auto& [name, data] : *left) testsupport::writeFile(dest + "/" + name, data);
    testsupport::HeadlessApp app;
    Outcome o = extract(app, work.file("good.zip"), dest);
    ASSERT_TRUE(o.finished());
    ASSERT_EQ(o.last().phase, Phase::Done) << o.last().reason;
    std::map<std::string, std::string> expected = temps;
    // The archive's files are laid over the leftovers, so top.txt is expected with its new content
    // and each half picture as it was.
    for (const auto& [name, data] : goodTree()) expected[name] = data;
    auto got = tree(dest);
    // A missing name is reported as "(none)", where at() alone would throw and end the test.
    for (const auto& [name, data] : expected) EXPECT_EQ(got.count(name) ? got.at(name) : "(none)", data) << name;
    // Whether a given second name is still there is left open, so all of them are taken out before
    // counting. The count then shows that the run left no names of its own.
    for (const auto& [name, data] : seconds) got.erase(name);
    EXPECT_EQ(got.size(), expected.size()) << "nothing but the files and what the dead run left";
}
