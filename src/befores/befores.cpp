/*
 * Picks the hook for a page number and holds the two helpers that the language hooks share. The
 * hooks are plain functions, so a page with a hook of its own needs a case in the switch.
 */
#include "befores/befores.h"

#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/useJson.h"

namespace fablorin::befores {

void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) {
    switch (N) {
        case 242: before_242::init(hub, pageObjects, N, sceneGroup); break;
        case 871: before_871::init(hub, pageObjects, N, sceneGroup); break;
        default: before_1::init(hub, pageObjects, N, sceneGroup); break;
    }
}

bool textIsKorean(Hub& hub) {
    const useJson::Json settings = useJson::readAfter(hub, "projectName", hub.content.projectName);
    // Settings without a "text" key count as not Korean.
    return settings.contains("text") && settings["text"] == "ko";
}

void removeObjects(PageObjects& pageObjects, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        auto it = pageObjects.find(name);
        if (it == pageObjects.end()) continue;
        // The object leaves its parent before the erase, which makes the iterator invalid; an
        // entry holding null is just erased.
        if (it->second) it->second->removeSelf();
        pageObjects.erase(it);
    }
}

}  // namespace fablorin::befores
