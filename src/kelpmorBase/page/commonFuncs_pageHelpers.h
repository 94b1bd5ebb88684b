// Small display operations that pages, the overlay and the download scene
// share: layer groups about a centre object, clipping containers, overlap
// tests, list picks, text splitting and emitters.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "kelpmorBase/animation/particleDesigner.h"
#include "platform/Display.h"

namespace fablorin {

struct Hub;

// What groupsMake builds: n groups, group i named name[i] with the objects
// of lists[i], pivoting about center[i] (null: a group without centre).
struct groupSpec {
    std::vector<std::string> name;
    std::vector<engine::NodePtr> center;
    std::vector<std::vector<engine::NodePtr>> lists;
    std::map<std::string, std::shared_ptr<engine::Group>> groups;  // filled by groupsMake
};

namespace commonFuncs {

// Markers of a centred group lie this far out on all four sides.
constexpr float kGroupMarkerReach = 10000;

// Builds the groups a groupSpec names, stored in its groups under their names. A
// group with a centre is placed at the centre and turns and scales about it,
// while its objects stay where they were on the screen; the centre object
// (hidden) ends up in the last group made about it.
void groupsMake(groupSpec& spec);

// Puts the object, anchored at its top-left corner at (0, 0), into a clipping
// container of width x height placed with its top-left corner at (x, y).
std::shared_ptr<engine::Container> containerPut_download(const engine::NodePtr& object, float width, float height,
                                                         float x, float y);
// The same with the object one object height above the window's top, and the
// container that much lower.
std::shared_ptr<engine::Container> containerPut(const engine::NodePtr& object, float width, float height, float x,
                                                float y);

// True when the two objects' screen rectangles overlap (touching is no overlap).
bool hitTest(const engine::Node* a, const engine::Node* b);

// Position (from 1) of the first entry equal to the smallest whole value in
// 1..100 that the list holds; 0 when none.
int findMinNum(const std::vector<double>& list);

// The wait service: a 10 ms tick of the object (one a frame) among the page's
// timers; whenever the object's waitActVar is set, after `ticks` ticks it is
// cleared and callback runs, once for each setting.
void waitAct(Hub& hub, engine::Node& obj, int ticks, std::function<void()> callback);

// Nothing, one position (from 1) or several.
using PickWhich = std::variant<std::monostate, int, std::vector<int>>;
// Hides every entry (invisible with useVisible, else alpha 0) and shows the picked ones.
void pickThis(const std::vector<engine::NodePtr>& list, const PickWhich& which, bool useVisible = false);

// The pieces of the text between occurrences of the separator, empty pieces
// kept. The separator is matched as plain text; an empty one gives the text whole.
std::vector<std::string> split(const std::string& text, const std::string& separator);

// Makes the emitter from "<name>.json" among the resources, appends it to the
// list, places it at (x, y) with the multiply blend and puts it into the group.
void emitterMake(Hub& hub, std::vector<std::shared_ptr<particleDesigner::Emitter>>& list, const std::string& name,
                 float x, float y, engine::Group& group);

}  // namespace commonFuncs

namespace CF = commonFuncs;

}  // namespace fablorin

namespace fablorin {

// An object put into a clipping container (containerPut).
struct ContainerPlace final : engine::NodeExtension {
    std::optional<float> startCX, startCY;  // position inside the container when put in
};

// The flag waitAct watches.
struct WaitActFlag final : engine::NodeExtension {
    bool waitActVar = false;  // a wait is asked for
};

}  // namespace fablorin
