/*
 * Turns locale strings into plain language codes and runs in-app alerts. An alert lives in three
 * parallel lists, alerts_, callbacks_ and alertViews_, and its number is its index in them, so
 * entries stay in place after it closes. A tap on a button, pressAlertButton and cancelAlert all
 * end in closeAlert, which acts on an open alert once and ignores later calls.
 */
#include "platform/System.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/Log.h"

namespace engine {

System::System(Group& overlayRoot, float screenW, float screenH) : overlay_(overlayRoot), w_(screenW), h_(screenH) {}

// A string without a separator is taken whole, since substr with npos runs to the end. "C" would
// pass here as "c", which is why the environment lookup filters it out first.
std::string System::plainLanguageCode(const std::string& locale) {
    std::string code = locale.substr(0, locale.find_first_of("-_.@:"));
    // tolower needs a value in the unsigned char range, and a plain char may be negative.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool letters = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return letters ? code : std::string();
}

std::string System::localeLanguageFromEnvironment() {
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        const std::string s(v);
        if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) continue;
        const std::string code = plainLanguageCode(s);  // LANGUAGE "ko:en": the first
        // A value that gives no code, such as "123", lets the next variable have its turn.
        if (!code.empty()) return code;
    }
    return "en";
}

int System::showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                      AlertCallback onButton) {
    const int number = static_cast<int>(alerts_.size());
    alerts_.push_back({title, message, buttons, true, -1});
    callbacks_.push_back(std::move(onButton));
    logLine("alert", title + " / " + message);

    // Drawn in-app: a dimmed screen, a panel, the texts and one button per label.
    auto view = newGroup(&overlay_);
    view->name = "systemAlert";
    auto dim = newRect(view.get(), w_ / 2, h_ / 2, w_, h_);
    dim->setFillColor(0, 0, 0, 0.45f);
    dim->addTouchListener([](const TouchEvent&) { return true; });  // modal
    const float pw = 560, ph = 260;
    auto panel = newRoundedRect(view.get(), w_ / 2, h_ / 2, pw, ph, 18);
    panel->setFillColor(0.97f, 0.97f, 0.97f, 1);
    auto t = newText(view.get(), title, w_ / 2, h_ / 2 - 80, pw - 60, fontFile, 30, Text::Align::Center);
    t->name = "alertTitle";
    auto m = newText(view.get(), message, w_ / 2, h_ / 2 - 20, pw - 60, fontFile, 24, Text::Align::Center);
    m->name = "alertMessage";
    m->setFillColor(0.2f, 0.2f, 0.2f, 1);
    // At least 1, so an empty label list does not divide by zero. Such an alert has no button to
    // press and closes through cancelAlert.
    const int n = static_cast<int>(std::max<std::size_t>(1, buttons.size()));
    const float bw = (pw - 40) / static_cast<float>(n);
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        // Two buttons give bw = 260 and centres 130 left and right of the middle; each is drawn
        // 244 wide, which leaves a gap of 16.
        const float bx = w_ / 2 - pw / 2 + 20 + bw * (static_cast<float>(i) + 0.5f);
        auto b = newRoundedRect(view.get(), bx, h_ / 2 + 80, bw - 16, 56, 12);
        b->name = "alertButton_" + std::to_string(i + 1);
        b->setFillColor(0.2f, 0.45f, 0.85f, 1);
        // The listener keeps indexes, not references, because a later alert can move the records.
        b->addTouchListener([this, number, i](const TouchEvent& e) {
            if (e.phase == TouchEvent::Phase::Ended) closeAlert(number, i);
            return true;
        });
        auto bl = newText(view.get(), buttons[static_cast<std::size_t>(i)], bx, h_ / 2 + 80, 0, fontFile, 26,
                          Text::Align::Center);
        bl->setFillColor(1, 1, 1, 1);
    }
    alertViews_.push_back(view);
    return number;
}

void System::closeAlert(int number, int pressed) {
    if (number < 0 || number >= static_cast<int>(alerts_.size())) return;
    AlertRecord& a = alerts_[static_cast<std::size_t>(number)];
    if (!a.open) return;
    a.open = false;
    a.pressed = pressed;
    if (alertViews_[static_cast<std::size_t>(number)]) {
        alertViews_[static_cast<std::size_t>(number)]->removeSelf();
        alertViews_[static_cast<std::size_t>(number)].reset();
    }
    // Moved to a local before the call, because the callback may show another alert and grow
    // callbacks_. A cancel (-1) drops it uncalled.
    AlertCallback cb = std::move(callbacks_[static_cast<std::size_t>(number)]);
    if (cb && pressed >= 0) cb(pressed);
}

void System::cancelAlert(int number) { closeAlert(number, -1); }

// Only the newest open alert is considered: an index it does not have returns false and leaves
// older alerts alone.
bool System::pressAlertButton(int button) {
    for (int i = static_cast<int>(alerts_.size()) - 1; i >= 0; --i) {
        if (!alerts_[static_cast<std::size_t>(i)].open) continue;
        if (button < 0 || button >= static_cast<int>(alerts_[static_cast<std::size_t>(i)].buttons.size()))
            return false;
        closeAlert(i, button);
        return true;
    }
    return false;
}

bool System::alertOpen() const {
    return std::any_of(alerts_.begin(), alerts_.end(), [](const AlertRecord& a) { return a.open; });
}

}  // namespace engine
