// Installing an archive into the documents folder: staged, book markers last,
// never through a link or a file in the way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/content/contentInstall.h"
#include "platform/Log.h"
#include "platform/ProcessIdentity.h"
#include "support/content_server.h"

using fablorin::contentInstall::install;
using fablorin::contentInstall::isBookMarker;
using testsupport::TempDir;
using testsupport::ZipEntry;
namespace fs = std::filesystem;

namespace {

// The archive gets the same name, content.zip, on each call, so a test that needs two archives at
// once must pass two folders. Entries are handed on in the order given, which the order checks
// below rely on.
std::string archiveOf(const TempDir& dir, const std::vector<ZipEntry>& entries) {
    const std::string path = dir.file("content.zip");
    testsupport::writeFile(path, testsupport::zipBytes(entries));
    return path;
}

// Lists the direct children, dot names included, so a leftover staging folder shows up here. The
// error_code form makes a missing folder give an empty list instead of an exception. The order is
// unspecified, so a test that expects several names sorts them first or compares the count.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

TEST(ContentInstall, BookMarkersAreTheNarrationClipOfSentenceOneOnPageThreeInEnglish) {
    EXPECT_TRUE(isBookMarker("effect/qm_r_b01/p3_en_1.mp3"));
    EXPECT_TRUE(isBookMarker("effect/qm_r_0_4_b40/p3_en_1.mp3"));
    // Each path breaks the pattern effect/<one folder>/p3_en_1.mp3 in one place: clip 2, page 13
    // (which a loose search for "3_en_1" would accept), no book folder, an empty folder name, two
    // folders, another top folder, and text after the extension.
    for (const char* p : {"effect/qm_r_b01/p3_en_2.mp3", "effect/qm_r_b01/p13_en_1.mp3", "effect/p3_en_1.mp3",
                          "effect//p3_en_1.mp3", "effect/a/b/p3_en_1.mp3", "images/qm_r_b01/p3_en_1.mp3",
                          "effect/qm_r_b01/p3_en_1.mp3.bak"})
        EXPECT_FALSE(isBookMarker(p)) << p;
    // markerOf goes the other way, from a book's name to its marker path, and must agree with the
    // form isBookMarker accepts.
    EXPECT_EQ(fablorin::contentInstall::markerOf("qm_r_b07"), "effect/qm_r_b07/p3_en_1.mp3");
}

TEST(ContentInstall, PutsEveryFileInPlaceWithTheMarkersLast) {
    TempDir work, docs;
    // A marker is the first entry on purpose: if install simply followed the archive's order, it
    // would land first and the check on r.value() would fail.
    const std::string archive = archiveOf(work, {{"effect/qm_r_b01/p3_en_1.mp3", "m1"},
                                                 {"images/p2_pagein.png", "pic"},
                                                 {"effect/qm_r_b02/p3_en_1.mp3", "m2"},
                                                 {"effect/qm_r_b01/p3_en_2.mp3", "clip"}});
    // A file is already at this path, so the test also covers replacement: install must overwrite
    // a regular file and not treat it as something in the way.
    testsupport::writeFile(docs.file("images/p2_pagein.png"), "old picture");
    auto r = install(archive, docs.path());
    ASSERT_TRUE(r) << r.error();
    // The result lists paths in the order they were placed: the two ordinary files in archive
    // order (entries 2 and 4), then the two markers in theirs (entries 1 and 3).
    EXPECT_EQ(r.value(), (std::vector<std::string>{"images/p2_pagein.png", "effect/qm_r_b01/p3_en_2.mp3",
                                                   "effect/qm_r_b01/p3_en_1.mp3", "effect/qm_r_b02/p3_en_1.mp3"}));
    EXPECT_EQ(testsupport::readFile(docs.file("images/p2_pagein.png")), "pic");
    EXPECT_EQ(testsupport::readFile(docs.file("effect/qm_r_b02/p3_en_1.mp3")), "m2");
    EXPECT_EQ(namesIn(docs.path()).size(), 2u);  // effect, images: the staging folder is gone
}

TEST(ContentInstall, AFailureWhilePlacingLeavesNoMarkerAndNoStagingFolder) {
    TempDir work, docs;
    const std::string archive = archiveOf(work, {{"effect/qm_r_b01/p3_en_1.mp3", "marker"},
                                                 {"effect/qm_r_b01/p3_en_2.mp3", "clip"},
                                                 {"images/p2_pagein.png", "pic"}});
    // A plain file named "images" blocks the folder that images/p2_pagein.png needs, so the
    // archive unpacks well and the failure comes during placing. The clip is ahead of the picture
    // and may already be in place by then; the marker, due last, must not be.
    testsupport::writeFile(docs.file("images"), "a file where the folder must go");
    auto r = install(archive, docs.path());
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("a file or link is in the way"), std::string::npos) << r.error();
    EXPECT_FALSE(fs::exists(docs.file("effect/qm_r_b01/p3_en_1.mp3")));
    // rfind with position 0 can match at the start of the name alone, so a result of 0 means
    // "begins with the staging prefix".
    for (const auto& n : namesIn(docs.path())) EXPECT_NE(n.rfind(fablorin::contentInstall::kStagingPrefix, 0), 0u) << n;
}

TEST(ContentInstall, NeverWritesThroughALinkInTheDocumentsFolder) {
    TempDir work, docs, outside;
    // The link stands where the effect folder would be. If install followed it, the book's folder
    // would be created in outside, which is why that folder is listed at the end.
    ASSERT_EQ(::symlink(outside.path().c_str(), docs.file("effect").c_str()), 0);
    const std::string archive = archiveOf(work, {{"effect/qm_r_b01/p3_en_2.mp3", "clip"}});
    auto r = install(archive, docs.path());
    EXPECT_FALSE(r);
    EXPECT_TRUE(namesIn(outside.path()).empty());
}

TEST(ContentInstall, UnsafeOrBrokenArchivesWriteNothing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // This archive is whole; the "truncated" case keeps its first half. A zip's directory of
    // entries sits at its end, so the cut loses it.
    const std::string good = testsupport::zipBytes({{"images/a.png", std::string(50000, 'x')}, {"effect/b.mp3", "b"}});
    // In the parent and absolute cases a harmless entry precedes the bad one, so an install that
    // checked entries one at a time while writing would leave images/a.png behind and be caught.
    const std::vector<Case> cases{
        {"parent", testsupport::zipBytes({{"images/a.png", "a"}, {"../escaped.txt", "x"}})},
        {"absolute", testsupport::zipBytes({{"images/a.png", "a"}, {"/tmp/escaped.txt", "x"}})},
        {"backslash", testsupport::zipBytes({{"images\\..\\..\\escaped.txt", "x"}})},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not a zip", "<html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work, root;
        const std::string docs = root.file("docs");
        testsupport::writeFile(work.file("a.zip"), c.bytes);
        EXPECT_FALSE(install(work.file("a.zip"), docs));
        EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"docs"});
        EXPECT_TRUE(namesIn(docs).empty());
    }
}

TEST(ContentInstall, TheInstallerReportsOnTheEventLoopAndRemovesWhatEarlierProcessesLeftStaged) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub(*app.rt);
    // The number after the prefix stands for the process that made the folder. 999999999 is above
    // the highest pid Linux hands out, so it can't belong to a running process and the folder
    // counts as abandoned.
    const std::string stale = app.docs.file(std::string(fablorin::contentInstall::kStagingPrefix) + "999999999_0");
    testsupport::writeFile(stale + "/images/half.png", "half");
    TempDir work;
    const std::string archive = archiveOf(work, {{"images/p2_pagein.png", "pic"}});
    std::vector<fablorin::contentInstall::InstallEvent> events;
    // The callback runs later, from the event loop, and captures events by reference, so events
    // has to be declared before the start and outlive the loop runs below.
    fablorin::contentInstall::installer(hub).start(archive, [&](const auto& e) { events.push_back(e); });
    ASSERT_TRUE(app->runUntil([&] { return !events.empty(); }, 1000));
    // Runs the loop a little longer after the first report, so that a second, unwanted report
    // would have time to arrive before the count is checked.
    app->advance(50);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].ok) << events[0].reason;
    EXPECT_EQ(events[0].entries, std::vector<std::string>{"images/p2_pagein.png"});
    EXPECT_FALSE(fs::exists(stale));
    // One name left means that both the abandoned staging folder and the one this install used are
    // gone.
    EXPECT_EQ(namesIn(app.docs.path()), std::vector<std::string>{"images"});
}

// A run killed while it unpacked, with the pid this process has (as the first process of a
// fresh container has at every launch), left its staging folders and their temporary files:
// under the names of the pid alone (earlier versions) and under its mark (the pid and
// another start time). They fail nothing; the next install removes them and puts the
// archive in place, the reader's settings and recording byte-identical. As found, the next
// launch said "cannot extract images/p1_pagein.png: File exists" and the 83 MB download was
// wasted.
TEST(ContentInstall, WhatADeadRunWithThisPidLeftStagedNeverFailsTheNextInstall) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub(*app.rt);
    const std::string pid = std::to_string(::getpid());
    // A pid can be reused, so a process is told apart by pid and start time together. The start
    // time is read here so that the loop can build a mark with this pid but a start one higher,
    // which is not this process.
    const auto start = engine::processIdentity::startOf(::getpid());
    ASSERT_TRUE(start);
    std::vector<std::string> left;
    // Two marks, eight numbers each and two folders per number (the staging folder and its
    // ".markers" companion) put 32 names in left.
    for (const std::string& mark : {pid, pid + "." + std::to_string(*start + 1)})
        for (int k = 0; k < 8; ++k) {
            const std::string staging = fablorin::contentInstall::kStagingPrefix + mark + "_" + std::to_string(k);
            // Low numbers are taken both for the folders and for the temporary files inside them,
            // so an install that counts from zero and reuses such a name would run into a file
            // that exists.
            for (int n = 0; n < 8; ++n)
                testsupport::writeFile(app.docs.file(staging + "/images/.p1_pagein.png." + mark + "_" + std::to_string(n) + ".unz"),
                                       "half a picture");
            // The companion folder holds markers set aside during an install. It is a sibling of
            // the staging folder, not inside it, so the cleanup has to find it separately.
            testsupport::writeFile(app.docs.file(staging + ".markers/0"), "a marker held aside");
            left.push_back(staging);
            left.push_back(staging + ".markers");
        }
    testsupport::writeFile(app.docs.file("jsonDataFile.json"), R"({"dataDownloaded":1,"text":"ko"})");
    testsupport::writeFile(app.docs.file("1_1.wav"), "RIFF the child's own recording");
    TempDir work;
    const std::vector<ZipEntry> entries{{"images/p1_pagein.png", "home"}, {"effect/qm_r_b01/p3_en_1.mp3", "marker"}};
    // The capture has to exist before the install starts, or the removal lines checked below would
    // be missed.
    engine::LogCapture log;
    std::vector<fablorin::contentInstall::InstallEvent> events;
    fablorin::contentInstall::installer(hub).start(archiveOf(work, entries), [&](const auto& e) { events.push_back(e); },
                                                   fablorin::contentInstall::wholeArchiveNeeds(hub));
    ASSERT_TRUE(app->runUntil([&] { return !events.empty(); }, 1000));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].ok) << events[0].reason;
    for (const ZipEntry& e : entries) EXPECT_EQ(testsupport::readFile(app.docs.file(e.name)), e.data) << e.name;
    // Every leftover must be gone and also have its own log line, so a silent removal, or one line
    // for the whole lot, fails here.
    for (const std::string& n : left) {
        EXPECT_FALSE(fs::exists(app.docs.file(n))) << n;
        EXPECT_TRUE(log.contains("install : removed " + n + ", left by an install that was cut short")) << n;
    }
    // Sorted because a directory listing has no fixed order. The exact list also proves that the
    // new install left no staging or ".markers" folder of its own.
    std::vector<std::string> names = namesIn(app.docs.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1_1.wav", "effect", "images", "jsonDataFile.json"}));
    EXPECT_EQ(testsupport::readFile(app.docs.file("jsonDataFile.json")), R"({"dataDownloaded":1,"text":"ko"})");
    EXPECT_EQ(testsupport::readFile(app.docs.file("1_1.wav")), "RIFF the child's own recording");
}

TEST(ContentInstall, AnArchiveThatIsNotContentInstallsNothing) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub(*app.rt);
    // These needs have two sides: what an archive must contain, tested here, and what it may
    // contain, tested further down through holds.
    const auto whole = fablorin::contentInstall::wholeArchiveNeeds(hub);
    std::vector<ZipEntry> complete{{"images/p1_pagein.png", "home"}};
    for (auto& m : testsupport::bookMarkerEntries()) complete.push_back(m);
    // Drops the first entry, the home picture, and keeps all the markers.
    std::vector<ZipEntry> noHome(complete.begin() + 1, complete.end());
    // A smaller library is complete in its own right: a home picture, and a marker for each book
    // that has files in it. effect/pageTurn.mp3 belongs to no book and must not be taken for one
    // that lacks its marker.
    std::vector<ZipEntry> twoBooks{{"images/p1_pagein.png", "home"},
                                   {"effect/qm_r_b01/p3_en_1.mp3", "m"},
                                   {"text_data/qm_r_b02/front.json", "{}"},
                                   {"effect/qm_r_b02/p3_en_1.mp3", "m"},
                                   {"effect/pageTurn.mp3", "s"}};
    std::vector<ZipEntry> halfBook = twoBooks;
    halfBook.erase(halfBook.begin() + 3);  // book 2's texts without its marker
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        fablorin::contentInstall::Needs needs;
        std::string lacks;  // empty: installs
    };
    // lacks is the exact text the error must name. The cases fix the rules for a whole archive:
    // the home picture is required and reported first, at least one book marker must be present,
    // and a book with any file here needs its own marker. Having all the books is not required, as
    // the two-book library shows.
    const std::vector<Case> cases{
        {"empty whole archive", {}, whole, "images/p1_pagein.png"},
        {"no home picture", noHome, whole, "images/p1_pagein.png"},
        {"home picture without books", {{"images/p1_pagein.png", "home"}}, whole, "a book marker"},
        {"a book without its marker", halfBook, whole, "effect/qm_r_b02/p3_en_1.mp3"},
        {"every book", complete, whole, ""},
        {"a sample library of two books", twoBooks, whole, ""},
        {"book without its marker", {{"images/p4_pagein.png", "p"}}, fablorin::contentInstall::bookArchiveNeeds(hub, "qm_r_b01"),
         "effect/qm_r_b01/p3_en_1.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work, docs;
        auto r = install(archiveOf(work, c.entries), docs.path(), c.needs);
        if (c.lacks.empty()) {
            EXPECT_TRUE(r) << r.error();
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "not content: the archive lacks " + c.lacks);
        // The missing piece is found before anything is placed, so a rejected archive leaves the
        // documents folder empty, with no staging folder either.
        EXPECT_TRUE(namesIn(docs.path()).empty());
    }
}

TEST(ContentInstall, AReinstallCutShortLeavesTheBookCountedAsNotInstalled) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub(*app.rt);
    TempDir work, docs;
    const std::string marker = "effect/qm_r_b01/p3_en_1.mp3";
    // Book 1 counts as installed before the test starts, because its marker is there.
    testsupport::writeFile(docs.file(marker), "old marker");
    testsupport::writeFile(docs.file("effect/qm_r_b01/p3_en_2.mp3"), "old clip");
    // Makes the reinstall fail at text_data/qm_r_b01/front.json, after the new clip has had its
    // turn and before the marker has.
    testsupport::writeFile(docs.file("text_data"), "a file where the book's folder goes");
    const std::string archive = archiveOf(work, {{"effect/qm_r_b01/p3_en_2.mp3", "new clip"},
                                                 {"text_data/qm_r_b01/front.json", "{}"},
                                                 {marker, "new marker"}});
    auto r = install(archive, docs.path(), fablorin::contentInstall::bookArchiveNeeds(hub, "qm_r_b01"));
    ASSERT_FALSE(r);
    // The old marker must be taken away before the first file is replaced and not put back after
    // the failure. Otherwise new and old files would be mixed under a marker that says the book is
    // complete.
    EXPECT_FALSE(fs::exists(docs.file(marker))) << "a half-updated book must not count as installed";
}

// What each kind of archive may hold: the whole tree (also the update archive,
// the one inside the app and any archive a script installs), or one book's
// share (book 15: pages 256 to 269). Folders end in "/".
TEST(ContentInstall, EachKindOfArchiveMayHoldOnlyItsOwnContentFolders) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub(*app.rt);
    const auto whole = fablorin::contentInstall::wholeArchiveNeeds(hub).holds;
    const auto book = fablorin::contentInstall::bookArchiveNeeds(hub, "qm_r_b15").holds;
    // Needs built with no arguments, as install uses when the caller gives none, must allow the
    // same paths as the whole archive; the loop checks both against inWhole.
    const auto script = fablorin::contentInstall::Needs{}.holds;
    struct Case {
        const char* entry;
        bool inWhole, inBook;
    };
    // The picture rows probe the edges. Book 15 takes pages 256 and 269 but not 255 or 270, and
    // the whole tree ends at 855. Page 0, a leading zero, an empty part after the underscore, a
    // missing underscore, another extension and a subfolder are all refused. Later rows cover the
    // reader's own recordings and settings, which no archive may carry, and "effect" without a
    // slash, which would be a file in the folder's place.
    const std::vector<Case> cases{
        {"images/p1_pagein.png", true, false},
        {"images/p256_pagein.png", true, true},
        {"images/p269_layer_4.png", true, true},
        {"images/p255_pagein.png", true, false},
        {"images/p270_pagein.png", true, false},
        {"images/p855_pagein.png", true, false},
        {"images/p856_pagein.png", false, false},
        {"images/p0_pagein.png", false, false},
        {"images/p0256_pagein.png", false, false},
        {"images/p256_.png", false, false},
        {"images/p256_pagein.jpg", false, false},
        {"images/p256pagein.png", false, false},
        {"images/sub/p256_pagein.png", false, false},
        {"images/notes.txt", false, false},
        {"effect/qm_r_b15/p3_en_1.mp3", true, true},
        {"effect/qm_r_b15/p4_ko_2.mp3", true, true},
        {"effect/qm_r_b14/p3_en_1.mp3", true, false},
        {"effect/pageTurn.mp3", true, false},
        {"effect/sounds/shelf/click.mp3", true, false},
        {"imgAdd/mainUI/bar.png", true, false},
        {"text_data/qm_r_b15/insertText_2.json", true, true},
        {"text_data/qm_r_b16/front.json", true, false},
        {"text_data/qm_r_b99/front.json", false, false},
        {"text_data/front.json", false, false},
        {"1_1.wav", false, false},
        {"15_2.wav", false, false},
        {"1_1.wav.note", false, false},
        {"jsonDataFile.json", false, false},
        {"jsonDataFile.json.bad", false, false},
        {"startJsonCheck.txt", false, false},
        {".instance.lock", false, false},
        {".install_1_0/images/p256_pagein.png", false, false},
        {"p3_en_1.mp3", false, false},
        {"effect", false, false},
        {"effectx/qm_r_b15/p3_en_1.mp3", false, false},
        {"images/", true, true},
        {"effect/", true, true},
        {"effect/qm_r_b15/", true, true},
        {"effect/qm_r_b14/", true, false},
        {"text_data/", true, true},
        {"text_data/qm_r_b15/", true, true},
        {"imgAdd/", true, false},
        {"images/sub/", false, false},
        {"records/", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // refuses returns the reason as text, and an empty string means the entry is allowed.
        EXPECT_EQ(whole.refuses(c.entry).empty(), c.inWhole) << whole.refuses(c.entry);
        EXPECT_EQ(script.refuses(c.entry).empty(), c.inWhole) << script.refuses(c.entry);
        EXPECT_EQ(book.refuses(c.entry).empty(), c.inBook) << book.refuses(c.entry);
    }
    // For a book that is not known, even the path its own marker would have is refused, so such an
    // archive can install nothing there.
    EXPECT_FALSE(fablorin::contentInstall::bookArchiveNeeds(hub, "qm_r_b99").holds.refuses("effect/qm_r_b99/p3_en_1.mp3").empty());
}

// An archive that unpacks to more than its kind may hold (a book's far less than the whole
// content's) is refused before anything is written, however well it compresses.
TEST(ContentInstall, AnArchiveLargerThanItsKindMayHoldIsRefused) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub(*app.rt);
    using fablorin::contentInstall::kBookArchiveMaxBytes;
    using fablorin::contentInstall::kWholeArchiveMaxBytes;
    EXPECT_EQ(fablorin::contentInstall::bookArchiveNeeds(hub, "qm_r_b15").maxBytes, kBookArchiveMaxBytes);
    EXPECT_EQ(fablorin::contentInstall::wholeArchiveNeeds(hub).maxBytes, kWholeArchiveMaxBytes);
    EXPECT_LT(kBookArchiveMaxBytes, kWholeArchiveMaxBytes);
    TempDir work;
    // The files add up to 60000 + 40001 = 100001 bytes. The folders are images, effect and
    // effect/qm_r_b15, so 3 * 4096 = 12288 more gives 112289.
    const std::string archive = archiveOf(work, {{"images/p256_pagein.png", std::string(60000, 'p')},
                                                 {"effect/qm_r_b15/p3_en_1.mp3", std::string(40001, 'm')}});
    // 100,001 bytes of files, and a block of 4096 bytes for each of their 3 folders.
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {100000, "archive too large (more than 100000 bytes)"},
        {112288, "archive too large (more than 112288 bytes) with a block of 4096 bytes for each of its 3 folders"},
        {112289, ""}};
    // The first bound is passed by the files alone, so its message does not mention folders. At
    // 112288 the files fit but the total is one byte over, and the message says why. At 112289 the
    // total equals the bound and is accepted, so the limit is inclusive.
    for (const auto& [bound, reason] : cases) {
        SCOPED_TRACE(bound);
        TempDir docs;
        auto needs = fablorin::contentInstall::bookArchiveNeeds(hub, "qm_r_b15");
        // The real limit is replaced in this local copy, so a small archive can test the exact
        // edge.
        needs.maxBytes = bound;
        auto r = install(archive, docs.path(), needs);
        if (reason.empty()) {
            EXPECT_TRUE(r) << r.error();
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), reason);
        EXPECT_TRUE(namesIn(docs.path()).empty());
    }
}

// A book's archive with a recording and the settings file among its entries:
// refused before anything is written, the documents folder untouched (not even
// a staging folder made and removed).
TEST(ContentInstall, AnEntryOutsideTheArchivesKindRefusesItBeforeAnythingIsWritten) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub(*app.rt);
    TempDir work, docs;
    testsupport::writeFile(docs.file("1_1.wav"), "the child's recording");
    testsupport::writeFile(docs.file("jsonDataFile.json"), R"({"record_data":[1]})");
    struct stat before {};
    // A folder's modification time changes when a name is added to it or removed from it.
    // Comparing it down to the nanosecond afterwards reveals a staging folder that came and went,
    // which a listing can't show.
    ASSERT_EQ(::stat(docs.path().c_str(), &before), 0);
    // Two allowed entries come first and a valid marker last, so neither a good start nor a
    // complete book saves the archive. The error names the first entry that is outside, 1_1.wav,
    // not the settings file after it.
    const std::string archive = archiveOf(work, {{"images/p256_pagein.png", "picture"},
                                                 {"effect/qm_r_b15/p3_en_2.mp3", "clip"},
                                                 {"1_1.wav", "planted"},
                                                 {"jsonDataFile.json", R"({"domain":"http://elsewhere/"})"},
                                                 {"effect/qm_r_b15/p3_en_1.mp3", "marker"}});
    auto r = install(archive, docs.path(), fablorin::contentInstall::bookArchiveNeeds(hub, "qm_r_b15"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "refused entry \"1_1.wav\": outside the content folders this archive may write");
    EXPECT_EQ(testsupport::readFile(docs.file("1_1.wav")), "the child's recording");
    EXPECT_EQ(testsupport::readFile(docs.file("jsonDataFile.json")), R"({"record_data":[1]})");
    auto names = namesIn(docs.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1_1.wav", "jsonDataFile.json"}));
    struct stat after {};
    ASSERT_EQ(::stat(docs.path().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// The whole content's home picture goes in last, after the book markers, and what it replaces
// is removed first: an install cut short leaves the picture gone, so the next start fetches the
// content again, while settings that say installed stay as they are.
TEST(ContentInstall, TheHomePictureGoesInLastSoAWholeInstallCutShortLeavesItGone) {
    testsupport::HeadlessApp app;
    fablorin::Hub hub(*app.rt);
    const auto needs = fablorin::contentInstall::wholeArchiveNeeds(hub);
    // The home picture is the first entry, so its place at the end of the result can't come from
    // the archive's order.
    const std::vector<ZipEntry> entries{{"images/p1_pagein.png", "new home"},
                                        {"effect/qm_r_b01/p3_en_1.mp3", "marker"},
                                        {"effect/qm_r_b01/p3_en_2.mp3", "clip"},
                                        {"text_data/qm_r_b01/front.json", "{}"}};
    for (bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort);
        TempDir work, docs;
        // An old picture is there in both runs. Its absence after the failed run then shows that
        // install removed it, and not that it was missing from the start.
        testsupport::writeFile(docs.file("images/p1_pagein.png"), "old home");
        // The blocked folder stops the install among the ordinary files, before the marker and the
        // home picture are due, so neither may exist afterwards.
        if (cutShort) testsupport::writeFile(docs.file("text_data"), "a file where the text data folder goes");
        auto r = install(archiveOf(work, entries), docs.path(), needs);
        ASSERT_EQ(r.ok(), !cutShort);
        if (cutShort) {
            EXPECT_FALSE(fs::exists(docs.file("images/p1_pagein.png")));
            EXPECT_FALSE(fs::exists(docs.file("effect/qm_r_b01/p3_en_1.mp3")));
            continue;
        }
        // Placing runs in three stages: ordinary files in archive order (entries 3 and 4), then
        // the book marker (entry 2), then the home picture (entry 1).
        EXPECT_EQ(r.value(), (std::vector<std::string>{"effect/qm_r_b01/p3_en_2.mp3", "text_data/qm_r_b01/front.json",
                                                       "effect/qm_r_b01/p3_en_1.mp3", "images/p1_pagein.png"}));
        EXPECT_EQ(testsupport::readFile(docs.file("images/p1_pagein.png")), "new home");
    }
}
