/*
 * Settles the device language and looks up message texts by it. move reads multiTexts and
 * deviceLan from the hub, so both must be set before its results are meaningful.
 */
#include "kelpmorBase/shell/multiLan.h"

#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin::multiLan {

std::string deviceLanguage(const std::string& locale, bool isSimulator) {
    std::string lan = locale;
    if (lan != "ko" && lan != "ch" && lan != "en" && lan != "vn") {
        engine::logLine("", "no avail lan so set default lan");
        lan = "en";
        // The tests read locale because lan is already "en" here: "zh" ends as "ch", "fr" stays
        // "en".
        if (locale == "zh") lan = "ch";
        if (locale == "vi") lan = "vn";
    }
    if (isSimulator) lan = "en";
    return lan;
}

// Only deviceLan is stored; the table is returned as a copy for the caller to place.
TextTable prepare(Hub& hub) {
    hub.texts.deviceLan = deviceLanguage(hub.rt.system().info.language, hub.app.isSimulator);
    return texts();
}

std::string move(const Hub& hub, const std::string& key) {
    auto entry = hub.texts.multiTexts.find(key);
    if (entry != hub.texts.multiTexts.end()) {
        auto t = entry->second.find(hub.texts.deviceLan);
        if (t != entry->second.end()) return t->second;
        t = entry->second.find("en");
        if (t != entry->second.end()) return t->second;
    }
    engine::logLine("multiLan", "no text for " + key);
    return key;
}

}  // namespace fablorin::multiLan
