// Before hooks: every page's create ends with its hook "before_" + N, once
// the layout's objects exist. Every hook gives the page a fresh sprite-set
// list; the hooks of pages 242 and 871 also change text pictures when the
// text language is Korean. Every other page uses before_1.
#pragma once

#include "kelpmorBase/shell/handOver.h"

namespace fablorin {
struct Hub;
}

namespace fablorin::befores {

// Runs page N's hook.
void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup);

namespace before_1 {
void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup);
}
namespace before_242 {
void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup);
}
namespace before_871 {
void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup);
}

// Shared by the language hooks: whether the settings' text language is Korean
// (read as every reader reads), and taking the named objects off the page.
bool textIsKorean(Hub& hub);
void removeObjects(PageObjects& pageObjects, const std::vector<std::string>& names);

}  // namespace fablorin::befores
