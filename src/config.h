// Screen configuration, application metadata, build switches, system facts
// and the command line. Read before start-up; nothing here has state.
#pragma once
#include <optional>
#include <string>

#include "platform/Result.h"
#include "platform/Runtime.h"

namespace fablorin::config {

// Logical screen (landscape) and frame rate. The platform is given the
// screen in portrait terms (800 wide, 1280 high); everything else uses these.
inline constexpr float screenW = 1280;
inline constexpr float screenH = 800;
inline constexpr int portraitWidth = 800;
inline constexpr int portraitHeight = 1280;
inline constexpr int fps = 60;
// Each axis stretched by its own factor: no border, nothing cut off.
inline constexpr const char* scaling = "zoomStretch";

inline constexpr const char* appName = "Fablorin";
inline constexpr const char* appVersion = "20200212";
inline constexpr const char* appMode = "release";

// Build switches: fixed at start-up, each settable by a flag.
struct BuildSwitches {
    std::string dataWhere = "server";  // "server" or "inside"
    bool isDemo = false;
    std::string overlay = "live";  // "live" or "earlier": the overlay controller outside the demo build
    bool getNativeAlert = false;
    double kAutoPlay = 0;          // seconds of the page scenes' timed advance; 0 off
    std::optional<int> kBookmark;  // 1 writes the bookmark file
    std::optional<bool> kBidi;     // direction of the timed advance; absent counts as true
};

// Device facts that replace what the system reports, when given.
struct DeviceFacts {
    std::optional<std::string> model, platform, environment, locale;
};

// Every font role maps to one of these two files (Noto Sans CJK covers en, ko, ch, vn),
// each with a Latin face that sets Latin and Vietnamese runs ("": the file sets all).
struct FontFiles {
    std::string regular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    std::string bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    std::string latinRegular = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    std::string latinBold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
};

// What start-up needs besides the runtime.
struct StartOptions {
    BuildSwitches switches;
    DeviceFacts facts;
    FontFiles fonts;
    std::string server;     // the content server's base address; empty: the settings file's "domain"
    std::string enterScene; // a scene to enter in place of the start decision (development)
    std::string narration = "sentence";  // "box": the earlier narration box reads the pages with cue times
};

struct CommandLine {
    engine::RuntimeOptions runtime;
    StartOptions start;
    std::string steps;
    bool help = false;
};

// Parses the flags; the server address falls back to FABLORIN_SERVER.
engine::Result<CommandLine> parseCommandLine(int argc, const char* const* argv);
const char* usageText();

// Adds the trailing "/" of a base address; empty stays empty.
std::string withTrailingSlash(std::string address);

// High-density "@2" image variants.
struct ImageDensity {
    std::string model;       // device model name
    int longSide = 1280;     // the device screen's long side in pixels
    float pixelScale = 1;    // device pixels per logical pixel
};
// Whether the "@2" variant is used in place of the plain file on this device.
bool useHighDensity(const ImageDensity& d);
// "dir/name@2.png" for "dir/name.png" (the suffix goes before the extension).
std::string highDensityName(const std::string& file);
// The file to load for an absolute image path: the "@2" variant when the rule
// picks it and that file exists, else the path itself.
std::string imageVariant(const std::string& file, const ImageDensity& d);
// The density facts of the running device: the model and screen from the
// system facts, the pixel scale from the backend.
ImageDensity densityOf(engine::Runtime& rt);

// Whether a resources folder carries the demo build's book: book 6's text data and
// narration, and its first page's picture, as tools/make-library --demo makes them.
bool holdsDemoBook(const std::string& resourceDir);
// The line a demo start prints when its resources do not hold the book.
std::string demoResourcesMissing(const std::string& resourceDir);

}  // namespace fablorin::config
