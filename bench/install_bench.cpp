// Installing the whole-content archive through the app's install path
// (staged extraction, files moved into place, book markers last, reported on
// the event loop) against the unzip command on the same archive.
//   build/bench/install_bench [ARCHIVE] [runs]
// ARCHIVE defaults to library/QM/split/qm_r_all/qm_r_all_data.zip of the source
// tree (scripts/run makes it); without it the sample library is made first.
#include <cstdio>
#include <filesystem>

#include "bench_util.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/content/contentInstall.h"
#include "platform/Runtime.h"
#include "platform/zip/Extract.h"

using namespace benchutil;
namespace fs = std::filesystem;

// Times five operations on one archive in each round: unzip into an empty place and again over its
// own output, the engine's extraction alone, and the app's install, fresh and then repeated over
// the result. Folders are removed between them so that each fresh figure really starts from
// nothing. All of it happens under one temporary directory, which also serves as the runtime's
// documents folder, and the medians are set against each other at the end.
int main(int argc, char** argv) {
    const std::string source = FABLORIN_SOURCE_DIR;
    std::string archive = argc > 1 ? argv[1] : source + "/library/QM/split/qm_r_all/qm_r_all_data.zip";
    // Text that isn't a number reads as 0 and is raised to 1, so the medians always have at least
    // one round.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string dir = makeTempDir("install-bench");
    if (!fs::exists(archive)) {
        std::printf("install_bench : no %s; making the sample library in %s/lib\n", archive.c_str(), dir.c_str());
        if (run(source + "/tools/make-library " + dir + "/lib > /dev/null") != 0) {
            std::fprintf(stderr, "install_bench : make-library failed\n");
            return 1;
        }
        archive = dir + "/lib/QM/split/qm_r_all/qm_r_all_data.zip";
    }
    std::printf("install_bench : %s, %.1f MB\n", archive.c_str(), fs::file_size(archive) / 1e6);

    engine::RuntimeOptions opt;
    opt.headless = true;
    opt.documentsDir = dir + "/docs";
    opt.temporaryDir = dir + "/tmp";
    engine::Runtime rt(opt);
    fablorin::Hub hub(rt);

    std::size_t files = 0;
    // Turns the installer's callback into a blocking call: `start` is given the callback, then the
    // runtime runs until it has fired. `ok` begins as false, so a run that ends without a report
    // counts as failed. `files` is overwritten by each install, and the summary shows the last
    // count.
    auto installThroughTheApp = [&] {
        bool finished = false, ok = false;
        fablorin::contentInstall::installer(hub).start(archive, [&](const fablorin::contentInstall::InstallEvent& e) {
            finished = true;
            ok = e.ok;
            files = e.entries.size();
            if (!e.ok) std::fprintf(stderr, "install_bench : %s\n", e.reason.c_str());
        });
        rt.runUntil([&] { return finished; }, 100000000);
        return ok;
    };

    std::vector<double> app, again, extractOnly, unzip, unzipAgain;
    for (int r = 0; r < runs; ++r) {
        fs::remove_all(dir + "/out");
        unzip.push_back(seconds([&] { run("unzip -q -o " + archive + " -d " + dir + "/out"); }));
        unzipAgain.push_back(seconds([&] { run("unzip -q -o " + archive + " -d " + dir + "/out"); }));
        // Clears what unzip wrote, so the extraction below doesn't run over existing files.
        fs::remove_all(dir + "/out");
        extractOnly.push_back(seconds([&] { (void)engine::extractArchive(archive, dir + "/out"); }));
        // Makes the next install a fresh one; the repeat after it deliberately keeps the folder.
        fs::remove_all(dir + "/docs");
        bool ok = true;
        app.push_back(seconds([&] { ok = installThroughTheApp(); }));
        // A failed first install skips the second through the short circuit, and the check below
        // then ends the program.
        again.push_back(seconds([&] { ok = ok && installThroughTheApp(); }));  // over the installed library
        if (!ok) return 1;
        std::printf("run %d: app install %.3f s (again over it %.3f s), engine extraction alone %.3f s, unzip %.3f s "
                    "(again over it %.3f s)\n",
                    r + 1, app.back(), again.back(), extractOnly.back(), unzip.back(), unzipAgain.back());
    }
    const double a = median(app), g = median(again), e = median(extractOnly), u = median(unzip),
                 ug = median(unzipAgain);
    std::printf("median of %d: app install %.3f s (%zu files), again over it %.3f s; extraction alone %.3f s; "
                "unzip %.3f s, again over it %.3f s\n",
                runs, a, files, g, e, u, ug);
    // Each ratio pairs like with like, fresh with fresh and repeat with repeat. An install of 3 s
    // against an unzip of 2 s prints 1.50.
    std::printf("ratio app install / unzip %.2f (both over an installed library %.2f); extraction alone / unzip %.2f\n",
                a / u, g / ug, e / u);
    fs::remove_all(dir);
    return 0;
}
