/*
 * Turns the command line into start-up options and decides which image file suits the screen's
 * density. parseCommandLine walks the arguments once and returns either a filled CommandLine or
 * the first error. For images, densityOf gathers the device facts, useHighDensity applies the rule
 * to them, and imageVariant combines that rule with highDensityName and a look at the disk. The
 * last two functions check a resources folder for the demo book and word the message for when it
 * is absent.
 */
#include "config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fablorin::config {

// Nothing ties this text to the option chain in parseCommandLine, so a new flag has to be added in
// both places.
const char* usageText() {
    return "usage: fablorin [options]\n"
           "  --headless              no window; the clock runs only through --steps\n"
           "  --steps \"STEP; ...\"     driver steps (wait MS, tap X Y, drag, press, back, shot, dump, page N, quit)\n"
           "  --scene NAME            enter this scene in place of the start decision\n"
           "  --documents DIR         documents folder (settings and content)\n"
           "  --resources DIR         the app's own resources\n"
           "  --software              software renderer\n"
           "  --size WxH              window size\n"
           "  --server URL            content server base address (else FABLORIN_SERVER, else the settings)\n"
           "  --data-where server|inside   where the first content comes from\n"
           "  --demo                  the demo build\n"
           "  --overlay live|earlier  the overlay controller (not in the demo build)\n"
           "  --narration KIND        sentence (one clip a sentence; the default) or box (the\n"
           "                          earlier box: one clip a page, read by its cue times)\n"
           "  --native-alert          diagnostic system alerts\n"
           "  --auto-play SECONDS     timed page advance (0 off)\n"
           "  --bookmark              write the bookmark file on every page\n"
           "  --bidi true|false       direction of the timed page advance\n"
           "  --model NAME  --platform NAME  --environment NAME  --locale LANG   device facts\n"
           "  --font-regular FILE  --font-bold FILE   font files\n"
           "  --font-latin-regular FILE  --font-latin-bold FILE   their Latin faces (\"\": none)\n";
}

// Adding the slash twice does no harm: "a/b" becomes "a/b/" and then stays so. An empty address
// must not turn into "/", or it would no longer read as unset.
std::string withTrailingSlash(std::string address) {
    if (!address.empty() && address.back() != '/') address += '/';
    return address;
}

// A repeated option overrides the earlier one. --help only sets a flag and parsing goes on, so a
// bad option after it still returns an error.
engine::Result<CommandLine> parseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    // Defaults go in before the loop so that the flags can overwrite them.
    cl.runtime.headless = false;
    cl.runtime.title = appName;
    cl.runtime.resourceDir = FABLORIN_RESOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool missing = false;
        // Steps i past the value so the loop does not read it as an option. The next argument is
        // taken whatever it looks like: "--scene --demo" enters a scene named "--demo". An empty
        // argument counts as a value, which is how a Latin font face is switched off.
        auto next = [&]() -> std::string {
            if (i + 1 < argc) return argv[++i];
            missing = true;
            return {};
        };
        BuildSwitches& sw = cl.start.switches;
        DeviceFacts& facts = cl.start.facts;
        if (a == "--headless") cl.runtime.headless = true;
        else if (a == "--software") cl.runtime.softwareRenderer = true;
        else if (a == "--demo") sw.isDemo = true;
        else if (a == "--native-alert") sw.getNativeAlert = true;
        else if (a == "--bookmark") sw.kBookmark = 1;
        else if (a == "--help" || a == "-h") cl.help = true;
        else if (a == "--steps") cl.steps = next();
        else if (a == "--scene") cl.start.enterScene = next();
        else if (a == "--documents") cl.runtime.documentsDir = next();
        else if (a == "--resources") cl.runtime.resourceDir = next();
        else if (a == "--server") cl.start.server = next();
        else if (a == "--model") facts.model = next();
        else if (a == "--platform") facts.platform = next();
        else if (a == "--environment") facts.environment = next();
        else if (a == "--locale") facts.locale = next();
        else if (a == "--font-regular") cl.start.fonts.regular = next();
        else if (a == "--font-bold") cl.start.fonts.bold = next();
        else if (a == "--font-latin-regular") cl.start.fonts.latinRegular = next();
        else if (a == "--font-latin-bold") cl.start.fonts.latinBold = next();
        else if (a == "--size") {
            const std::string s = next();
            int w = 0, h = 0;
            // The value checks here and below are skipped when the value is missing, so that the
            // "needs a value" error after the chain is the one reported. Whatever was stored
            // meanwhile is dropped with cl.
            if (!missing && (std::sscanf(s.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0))
                return engine::fail("--size wants WxH, not " + s);
            cl.runtime.windowWidth = w;
            cl.runtime.windowHeight = h;
        } else if (a == "--data-where") {
            sw.dataWhere = next();
            if (!missing && sw.dataWhere != "server" && sw.dataWhere != "inside")
                return engine::fail("--data-where wants server or inside, not " + sw.dataWhere);
        } else if (a == "--overlay") {
            sw.overlay = next();
            if (!missing && sw.overlay != "live" && sw.overlay != "earlier")
                return engine::fail("--overlay wants live or earlier, not " + sw.overlay);
        } else if (a == "--auto-play") {
            const std::string s = next();
            char* end = nullptr;
            sw.kAutoPlay = std::strtod(s.c_str(), &end);
            // strtod must stop at the terminator, so "5s" is refused. The empty string needs its
            // own test: strtod returns 0 for it and leaves end on the terminator, which would pass
            // as a valid 0.
            if (!missing && (s.empty() || *end != '\0' || sw.kAutoPlay < 0))
                return engine::fail("--auto-play wants seconds, not " + s);
        } else if (a == "--narration") {
            cl.start.narration = next();
            if (!missing && cl.start.narration != "sentence" && cl.start.narration != "box")
                return engine::fail("--narration wants sentence or box, not " + cl.start.narration);
        } else if (a == "--bidi") {
            const std::string s = next();
            if (!missing && s != "true" && s != "false") return engine::fail("--bidi wants true or false, not " + s);
            sw.kBidi = s == "true";
        } else {
            return engine::fail("unknown option " + a);
        }
        if (missing) return engine::fail(a + " needs a value");
    }
    // The flag wins over the environment, and an empty value in either counts as not given. If
    // both are empty, server stays empty and the settings file decides.
    if (cl.start.server.empty()) {
        if (const char* env = std::getenv("FABLORIN_SERVER"); env && *env) cl.start.server = env;
    }
    return cl;
}

bool useHighDensity(const ImageDensity& d) {
    double threshold = 0.4;
    // Models with this prefix need a higher scale at exactly 1280: a pixelScale of 0.45 picks the
    // variant on other devices but not on these. A long side above 1280 rules it out for every
    // model, whatever the scale.
    if (d.model.rfind("iPad", 0) == 0 && d.longSide == 1280) threshold = 0.5;
    else if (d.longSide > 1280) return false;
    return d.pixelScale >= threshold;
}

std::string highDensityName(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    const std::size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + "@2";
    return file.substr(0, dot) + "@2" + file.substr(dot);
}

std::string imageVariant(const std::string& file, const ImageDensity& d) {
    if (!useHighDensity(d)) return file;
    const std::string variant = highDensityName(file);
    // With an error_code a failed lookup reads as "no such file" instead of throwing, so the plain
    // file is used. The disk is touched only when the density rule asks for the variant.
    std::error_code ec;
    return std::filesystem::is_regular_file(variant, ec) ? variant : file;
}

ImageDensity densityOf(engine::Runtime& rt) {
    const engine::SystemInfo& info = rt.system().info;
    // Taking the larger side makes the result independent of orientation: 800 by 1280 and 1280 by
    // 800 both give 1280. The values are matched by position, so their order must follow the
    // fields of ImageDensity.
    return {info.model, std::max(info.pixelWidth, info.pixelHeight), rt.backend().pixelScale()};
}

bool holdsDemoBook(const std::string& resourceDir) {
    namespace fs = std::filesystem;
    const fs::path dir(resourceDir);
    std::error_code ec;
    // All three must exist; a path that cannot be read counts as absent and does not throw.
    return fs::is_directory(dir / "text_data/qm_r_b06", ec) && fs::is_directory(dir / "effect/qm_r_b06", ec) &&
           fs::is_regular_file(dir / "images/p82_pagein.png", ec);
}

// Only builds the text; the caller decides with holdsDemoBook whether it applies.
std::string demoResourcesMissing(const std::string& resourceDir) {
    return "the resources " + resourceDir +
           " do not hold the demo's book 6: run scripts/run --demo, or make them with "
           "tools/make-library OUT --books 6 --demo and start with --resources OUT/demo";
}

}  // namespace fablorin::config
