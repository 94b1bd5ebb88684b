// `textBox`: the earlier language text box. One text object per language,
// one of them shown; a tap on any plays the sound of the narration language
// ("voice"), and all three texts take the playing colour while any of their
// sounds plays, on the channel its preloaded entry has (sounds.h).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::textBox {

struct LanguageBox {
    // Shows the text of that language and hides the others.
    std::function<void(const std::string& lan)> setText;
    // The tap action of each language's text, "chooseText_listen_" + code.
    std::map<std::string, std::function<void()>> taps;
};

// texts and tags by language code; tagList: the soundAll tags of every sound
// of the page's texts; makeSound plays a tag; id names the colour timer.
LanguageBox make(Hub& hub, const std::map<std::string, std::shared_ptr<engine::Text>>& texts,
                 const std::map<std::string, int>& tags, const std::vector<int>& tagList,
                 std::function<void(int tag, std::optional<double> delay)> makeSound, const std::string& id);

}  // namespace fablorin::textBox
