// System services: device facts, status bar, idle timer, close and exit
// requests, and system alerts. Every fact can be overridden (flags, tests).
// Alerts are drawn in-app on the overlay root and recorded, in the window
// and headless alike.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace engine {

struct SystemInfo {
    std::string model = "Linux";
    std::string platform = "linux";   // "android", "ios", "linux" ...
    std::string environment = "device";  // "simulator" on the development simulator
    std::string language;  // plain language code of the system locale ("ko", "zh", "en")
    int pixelWidth = 1280, pixelHeight = 800;  // the device screen, landscape
};

struct AlertRecord {
    std::string title, message;
    std::vector<std::string> buttons;
    bool open = true;
    int pressed = -1;  // index of the button pressed, -1 while open
};

class System {
public:
    System(Group& overlayRoot, float screenW, float screenH);

    SystemInfo info;
    // The plain language code of the locale from LANGUAGE / LC_ALL / LC_MESSAGES /
    // LANG, as a phone gives it ("ko_KR.UTF-8" -> "ko"); "en" when none is set.
    static std::string localeLanguageFromEnvironment();
    // The plain language code of a locale string: "ko-KR", "ko_KR.UTF-8", "zh-Hans-CN",
    // "vi_VN@euro" give "ko", "zh", "vi"; empty when there is none.
    static std::string plainLanguageCode(const std::string& locale);

    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool statusBarHidden() const { return statusBarHidden_; }
    void setIdleTimer(bool on) { idleTimer_ = on; }
    bool idleTimer() const { return idleTimer_; }
    void setSystemUiMode(std::string mode) { uiMode_ = std::move(mode); }
    const std::string& systemUiMode() const { return uiMode_; }

    // The app asks to be closed (ends the loop after this frame).
    void requestClose() { closeRequested_ = true; }
    // Ends at once with this code (the loop stops before the next frame).
    void exitNow(int code) {
        exitRequested_ = true;
        exitCode_ = code;
    }
    bool closeRequested() const { return closeRequested_; }
    bool exitRequested() const { return exitRequested_; }
    int exitCode() const { return exitCode_; }

    // Shows an alert; onButton gets the index pressed (from 0). Returns its number.
    using AlertCallback = std::function<void(int button)>;
    int showAlert(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                  AlertCallback onButton = nullptr);
    // Closes an open alert without a press.
    void cancelAlert(int alertNumber);
    // Presses a button of the top open alert, as a tap on it does.
    bool pressAlertButton(int button);
    const std::vector<AlertRecord>& alerts() const { return alerts_; }
    bool alertOpen() const;

    // Font used for alert texts.
    std::string fontFile;

private:
    void closeAlert(int number, int pressed);
    Group& overlay_;
    float w_, h_;
    bool statusBarHidden_ = false, idleTimer_ = true;
    std::string uiMode_;
    bool closeRequested_ = false, exitRequested_ = false;
    int exitCode_ = 0;
    std::vector<AlertRecord> alerts_;
    std::vector<AlertCallback> callbacks_;
    std::vector<std::shared_ptr<Group>> alertViews_;
};

}  // namespace engine
