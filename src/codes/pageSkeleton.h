// The frame every page script follows: the page's state record, the settings
// read, the layer groups, the clean-up in removeBox[N] and the steps
// prepare_common (the page frame), prepare_private (the page text) and
// prepare_special (the role's own step). BookPageScript is the script of
// every book page; its hooks are where the roles add their own work.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "codes/PageScript.h"
#include "codes/pageRoles.h"
#include "kelpmorBase/shell/useJson.h"

namespace fablorin {

namespace pageSkeleton {

// The text groups "ani_<i>G", i = 1 to count, that pageObjects holds, in rising order.
std::vector<engine::NodePtr> textGroups(const PageObjects& pageObjects, int count);

// hub.handOver[N], made when missing, with new, empty vars and funcs.
PageState& freshState(Hub& hub, int N);
// The whole settings file as this visit reads it ("project" written first).
useJson::Json readSettings(Hub& hub);

// Makes pageObjects.groupCenter and one layer group per name (lists[i] its
// members, groupCenter added to the first), pivoting on groupCenter; names
// group i "g_" + i, keeps it in vars under "g_" + its name and inserts the
// groups into sceneGroup in insertOrder (by name; empty: the names' order).
void makeLayers(PageVars& vars, PageObjects& pageObjects, engine::Group& sceneGroup,
                const std::vector<std::string>& names, std::vector<std::vector<engine::NodePtr>> lists,
                const std::vector<std::string>& insertOrder = {});

// Sets hub.removeBox[N].clean, making the entry when missing.
void registerClean(Hub& hub, int N, std::function<void()> clean);

// The page frame and the page text step, each run through the hub's slot; a
// slot not installed (a wiring error) prints a line.
void runFrame(Hub& hub, PageState& state, int N, engine::Group& sceneGroup, PageObjects& pageObjects);
void runPageText(Hub& hub, PageState& state, int N, engine::Group& sceneGroup, PageObjects& pageObjects);

// Runs the page's steps: prepare_common, then prepare_private and
// prepare_special when asked. Each runs from a copy, read when its turn
// comes: a step may replace the page's operations while it runs.
void runSteps(const PageFuncs& funcs, bool withPrivate, bool withSpecial);

}  // namespace pageSkeleton

// The script of a book page, for every role.
class BookPageScript : public PageScript {
public:
    explicit BookPageScript(PageConfig config) : config_(config) {}
    void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) override;
    const PageConfig& config() const { return config_; }

protected:
    // Pages with sentences: makes the page's text groups (and the level-1 frame
    // holder) and builds its sentences from its text file into vars.all_texts.
    virtual void buildText(Hub& hub, PageState& state, PageObjects& pageObjects, int N, engine::Group& sceneGroup);
    // The page's own steps inside prepare_common, after the page frame.
    virtual void afterFrame(Hub&, PageState&, PageObjects&, int /*N*/, engine::Group&) {}
    // prepare_special: the covers' cover-text panel.
    virtual void special(Hub&, PageState&, PageObjects&, int /*N*/, engine::Group&) {}

private:
    PageConfig config_;
};

}  // namespace fablorin
