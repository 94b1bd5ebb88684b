// An overlay that only counts the hooks the narration player calls at the end of a
// book; with a clock it also notes when each end-of-book question was asked.
#pragma once
#include <vector>

#include "kelpmorBase/services/Services.h"
#include "platform/Runtime.h"

namespace testsupport {

struct RecordingUi final : fablorin::services::OverlayUi {
    int closed = 0, autoPlayChosen = 0, filledShelf = 0;
    const engine::Runtime* clock = nullptr;
    std::vector<double> closedAt;
    void exit() override {}
    void first_cont() override {}
    void shalve_cover_out() override {}
    void showUi() override {}
    void bar_down() override {}
    void prepare() override {}
    void close_cont() override {
        ++closed;
        if (clock) closedAt.push_back(clock->now());
    }
    void readStyle_3_act() override { ++autoPlayChosen; }
    void autoRead_3_boxFill(int shelf) override { filledShelf = shelf; }
};

}  // namespace testsupport
