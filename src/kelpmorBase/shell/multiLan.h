// `multiLan` (ML): the message texts by key and language, and the rule that
// turns the device's locale into the device language `deviceLan`.
#pragma once
#include <map>
#include <string>

#include "kelpmorBase/shell/styleSet.h"

namespace fablorin {
struct Hub;

// The font files of one language's roles.
struct FontRoles {
    std::string normal, title, common, cover;
};

// The languages, texts and fonts the app shows in.
struct TextsState {
    std::string deviceLan = "en";
    std::map<std::string, std::map<std::string, std::string>> multiTexts;
    styleSet SS;
    std::map<std::string, FontRoles> font_family;
    std::string fontChoose;  // font of popups and plain labels
};
}  // namespace fablorin

namespace fablorin::multiLan {

using TextTable = std::map<std::string, std::map<std::string, std::string>>;

// Every message key with its texts in "en", "ko", "ch" and "vn".
const TextTable& texts();

// The device language for a locale language as the system reports it: one of
// "ko", "ch", "en", "vn" taken as it is; any other prints a line and gives
// "en", except "zh" ("ch") and "vi" ("vn"); the simulator always gives "en".
std::string deviceLanguage(const std::string& locale, bool isSimulator);

// Sets the hub's `deviceLan` from the system's locale and returns the text table.
TextTable prepare(Hub& hub);

// The text of key in `deviceLan`, else its "en" text; a key the table lacks
// prints a line and gives the key itself.
std::string move(const Hub& hub, const std::string& key);

}  // namespace fablorin::multiLan

namespace fablorin {
namespace ML = multiLan;
}
