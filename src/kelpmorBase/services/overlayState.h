// What the overlay and the popups share with the pages: the popup's style and
// texts, and the words the overlay shows around the page counter.
#pragma once
#include <map>
#include <string>

#include "kelpmorBase/services/readingModes.h"

namespace fablorin {

struct OverlayState {
    std::string pop_style;
    // The popup texts by key, in the device language; filled when the popup service is built.
    std::map<std::string, std::string> pop_messages;
    // Set by the overlay when it is built: the words around the page counter
    // (language + "_1" before, + "_2" after) and the label index of each reading mode.
    std::map<std::string, std::string> page_lan;
    std::map<ReadStyle, int> readStyleNum;
};

}  // namespace fablorin
