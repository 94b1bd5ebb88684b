/*
 * Ties one text per language code to sounds by tag. A tap stops whichever listed sounds are
 * playing, then starts the one for the voice setting, whatever the language of the tapped text.
 * Separately, a 10 ms timer in the hub's timer store recolours the texts from the state of the
 * channels, so nothing has to report that a sound ended. The closures hold the hub by reference,
 * so it must outlive them.
 */
#include "kelpmorBase/variants/textBox.h"

#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin::textBox {
namespace {

// Tags count from 1, so tag 3 reads entries[2]; a tag outside the table gives 0, which callers
// take as no channel.
int channelOf(const Hub& hub, int tag) {
    if (tag < 1 || tag > static_cast<int>(hub.soundAll.entries.size())) return 0;
    return hub.soundAll.entries[static_cast<std::size_t>(tag - 1)].channel;
}

bool plays(const Hub& hub, int tag) {
    const int ch = channelOf(hub, tag);
    return ch > 0 && hub.rt.audio().isChannelPlaying(ch);
}

}  // namespace

LanguageBox make(Hub& hub, const std::map<std::string, std::shared_ptr<engine::Text>>& texts,
                 const std::map<std::string, int>& tags, const std::vector<int>& tagList,
                 std::function<void(int tag, std::optional<double> delay)> makeSound, const std::string& id) {
    // Weak references keep setText and the timer from holding the texts alive; a text that is gone
    // is skipped.
    std::map<std::string, std::weak_ptr<engine::Text>> weak;
    for (const auto& [lan, t] : texts) weak[lan] = t;
    LanguageBox box;
    box.setText = [weak](const std::string& lan) {
        engine::logLine("textBox", "setText function on text is activated");
        engine::logLine("textBox", "thisText : " + lan);
        for (const auto& [l, w] : weak)
            if (auto t = w.lock()) t->isVisible = l == lan;
    };
    auto tap = [&hub, tags, tagList, makeSound] {
        for (int tag : tagList) {
            const int ch = channelOf(hub, tag);
            engine::logLine("textBox", "allSays : " + std::to_string(ch));
            if (ch > 0 && hub.rt.audio().isChannelPlaying(ch)) hub.rt.audio().stop(ch);
        }
        auto v = hub.jsonData.find("voice");
        const std::string voice = v != hub.jsonData.end() && v->is_string() ? v->get<std::string>() : hub.texts.deviceLan;
        auto it = tags.find(voice);
        if (it == tags.end()) {
            engine::logLine("textBox", "no sound in " + voice);
            return;
        }
        if (makeSound) makeSound(it->second, std::nullopt);
    };
    for (const auto& [lan, t] : texts) {
        // The action is filed here in every reading style, but a touch reaches it only outside
        // Auto.
        box.taps["chooseText_listen_" + lan] = tap;
        if (hub.reading.readStyle != ReadStyle::Auto)
            t->addTapListener([tap](const engine::TapEvent&) {
                tap();
                return true;
            });
    }
    hub.timerStash.put("checkTextColor_" + id + "ID", hub.rt.timers().every(10, [&hub, weak, tags] {
        bool any = false;
        for (const auto& [lan, tag] : tags) any = any || plays(hub, tag);
        for (const auto& [lan, w] : weak)
            if (auto t = w.lock()) {
                if (any) t->setFillColor(0, 154.0f / 255, 156.0f / 255, 1);
                else t->setFillColor(0, 0, 0, 1);
            }
    }));
    return box;
}

}  // namespace fablorin::textBox
