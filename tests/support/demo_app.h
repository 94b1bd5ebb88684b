// The demo build headless: the real start-up with `isDemo`, the real page
// scenes, page text and narration player (its demo profile), an overlay
// given by the test, and a resource folder the test fills with book 6's
// content (text data, silent clips) as the demo carries it. The documents
// folder starts empty. Clip starts are recorded with their times.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "appScenes.h"
#include "kelpmorBase/narration/soundBasket.h"
#include "kelpmorBase/narration/sounds_target.h"
#include "kelpmorBase/services/EngineSoundPlayer.h"
#include "kelpmorBase/shell/cleanGo.h"
#include "kelpmorBase/shell/startUp.h"
#include "kelpmorBase/text/insertText.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "platform/audio/WavWriter.h"
#include "support/shell_fakes.h"
#include "support/test_support.h"

namespace testsupport {

struct DemoApp {
    static constexpr const char* kBook = "qm_r_b06";
    static constexpr int kPageGap = 81;  // book 6 holds pages 82 to 98

    TempDir resources;  // before the runtime, which reads from it
    HeadlessApp app{resources.path()};
    fablorin::Hub hub{*app.rt};
    std::shared_ptr<fablorin::services::OverlayController> overlay;
    fablorin::config::StartOptions options;
    struct ClipStart {
        double at;
        int channel;
        std::string clip;  // the file's name
        bool operator==(const ClipStart&) const = default;
    };
    std::vector<ClipStart> starts;
    std::size_t seenCalls = 0;

    explicit DemoApp(std::shared_ptr<fablorin::services::OverlayController> o) : overlay(std::move(o)) {
        options.facts.locale = "en";
        options.switches.isDemo = true;
        std::filesystem::copy_file(std::string(FABLORIN_RESOURCE_DIR) + "/text/insertTextSet.json",
                                   resource("text/insertTextSet.json").c_str());
        for (const char* s : {"pageTurn", "ui_open", "alertShow", "backgroundMusic_main"})
            silence(std::string("effect/") + s + ".mp3", 300);
    }
    ~DemoApp() { app.rt->scenes().removeAll(); }

    std::string resource(const std::string& name) {
        const std::string path = resources.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return path;
    }
    std::string docs(const std::string& name) const { return app.docs.file(name); }
    engine::Runtime& rt() { return *app.rt; }

    // A silent clip of ms under the name, in the resources.
    void silence(const std::string& name, int ms) {
        engine::WavWriter w;
        if (!w.open(resource(name), 8000).ok()) return;
        w.appendSilence(static_cast<std::uint64_t>(ms) * 8);
        (void)w.finish();
    }
    static std::string clipName(int k, int n, const std::string& lan = "en") {
        return "p" + std::to_string(k) + "_" + lan + "_" + std::to_string(n) + ".mp3";
    }
    void clip(int k, int n, int ms, const std::string& lan = "en") {
        silence(std::string("effect/") + kBook + "/" + clipName(k, n, lan), ms);
    }
    // Page k's text: sentence i in frame i (frames up to the page's), every language alike.
    void text(int k, int sentences, int frames = 1) {
        nlohmann::json perFrame = nlohmann::json::array();
        for (int f = 0; f < frames; ++f) perFrame.push_back(nlohmann::json::array());
        for (int n = 1; n <= sentences; ++n)
            perFrame[std::min(n, frames) - 1].push_back({{"lines", {"Sentence " + std::to_string(n) + "."}}});
        nlohmann::json source;
        for (const char* lan : {"en", "ko", "ch", "vn"}) source[lan] = perFrame;
        const nlohmann::json file{{"fontSize", 23}, {"gapLeft", 6}, {"gapTop", 4}, {"textSource", source}};
        writeFile(resource(fablorin::insertText::textFile(kBook, k)), file.dump());
    }

    void start() {
        fablorin::registerPageSide(hub);
        hub.services.soundPlayer = std::make_shared<fablorin::services::EngineSoundPlayer>(rt().audio());
        fablorin::services::Services s;
        s.uiCont_trelk_demo = overlay;
        s.soundBasket_demo = fablorin::soundBasket::module(fablorin::soundBasket::demoProfile());
        s.insertTextSet = fablorin::insertTextSet::module();
        s.sounds_target = fablorin::sounds_target::module();
        fablorin::startUp(hub, options, s);
        scan();
    }

    // Records the plays asked since the last scan.
    void scan() {
        const auto& calls = rt().audio().calls();
        for (; seenCalls < calls.size(); ++seenCalls) {
            const std::string& c = calls[seenCalls];
            if (c.rfind("play ", 0) != 0) continue;
            const std::size_t sp = c.find(' ', 5);
            const int channel = std::stoi(c.substr(5, sp - 5));
            const std::string path = c.substr(sp + 1, c.find(" loops=") - sp - 1);
            starts.push_back({rt().now(), channel, path.substr(path.find_last_of('/') + 1)});
        }
    }
    void wait(double ms) {
        const double until = rt().now() + ms;
        while (rt().now() + engine::Runtime::kFrameMs / 2 < until) {
            rt().frame();
            scan();
        }
    }
    // The clip starts on a channel from time `from` on.
    std::vector<ClipStart> startsOn(int channel, double from = 0) const {
        std::vector<ClipStart> out;
        for (const auto& s : starts)
            if (s.channel == channel && s.at >= from) out.push_back(s);
        return out;
    }
    // Enters page k of book 6 in a reading mode, as a forward turn would (the page
    // left sets `whereFrom` as it goes, so the turn's direction is set here); returns the time.
    double enter(int k, const std::string& mode) {
        hub.reading.readStyle = fablorin::readStyleNames.parse(mode).value();
        hub.reading.autoRead_rock = mode == "auto";
        hub.reading.autoTurnWay = "next";
        const double at = rt().now();
        fablorin::cleanGo(hub, kPageGap + k, kPageGap + k);
        return at;
    }
    std::string scene() { return rt().scenes().currentName(); }
    nlohmann::json settings() const { return nlohmann::json::parse(readFile(docs("jsonDataFile.json")), nullptr, false); }
};

}  // namespace testsupport
