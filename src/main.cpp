// Fablorin: a picture-book reader. Start-up and the command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Driver.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "showcase/ShowcaseScene.h"

namespace {
void usage() {
    std::puts(
        "usage: fablorin [--headless] [--steps \"STEP; STEP...\"] [--scene NAME]\n"
        "                [--documents DIR] [--resources DIR] [--software] [--size WxH]");
}
}  // namespace

int main(int argc, char** argv) {
    engine::RuntimeOptions opt;
    opt.resourceDir = FABLORIN_RESOURCE_DIR;
    opt.headless = false;
    std::string steps, scene;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--headless") opt.headless = true;
        else if (a == "--steps") steps = next();
        else if (a == "--scene") scene = next();
        else if (a == "--documents") opt.documentsDir = next();
        else if (a == "--resources") opt.resourceDir = next();
        else if (a == "--software") opt.softwareRenderer = true;
        else if (a == "--size") {
            const std::string s = next();
            std::sscanf(s.c_str(), "%dx%d", &opt.windowWidth, &opt.windowHeight);
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "fablorin : unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    engine::Runtime rt(opt);
    rt.scenes().registerScene("showcase", [&rt](const std::string&) { return showcase::makeShowcaseScene(rt); });
    rt.scenes().gotoScene(scene.empty() ? "showcase" : scene);
    if (!steps.empty()) {
        engine::Driver driver(rt);
        engine::Status s = driver.run(steps);
        if (!s) {
            engine::logLine("driver", s.error());
            return 1;
        }
        if (opt.headless || driver.quitRequested()) return rt.system().exitCode();
    }
    if (opt.headless) return 0;
    return rt.run();
}
