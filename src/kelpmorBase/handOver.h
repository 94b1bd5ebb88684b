// A page's state record: `vars` (its groups, objects and data) and `funcs`
// (its operations). Made anew on every visit by the page's script; the page
// frame and the shared modules add their own fields in their sections.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kelpmorBase/spriteGet.h"
#include "platform/Display.h"

namespace fablorin {

// Per page, the display objects by name: the layout's objects and what the
// hooks add; plus the page's sprite-set list, which the before hook sets.
struct PageObjects : std::map<std::string, engine::NodePtr> {
    using std::map<std::string, engine::NodePtr>::map;
    SpriteAll spriteAll;
};

struct PageVars {
    // ---- page-script skeleton ----
    std::shared_ptr<engine::Group> g_emitter, g_items, g_pageCurl, g_ui, g_textBox;
    std::vector<engine::NodePtr> emitters;
    std::vector<engine::NodePtr> textBoxs;
    // The page's sentence objects in sentence order (pages with sentences).
    std::vector<std::shared_ptr<engine::Text>> all_texts;
    bool hasSentences = false;
    std::string textLanguage;  // the settings' "text" read at this visit
    std::shared_ptr<engine::Group> g_box_light;  // the home page's sixth layer group
    std::shared_ptr<engine::Image> reLoadPage_back;  // the reload page: the picture of the page being rebuilt

    // ---- page frame ----

    // ---- page text, narration, covers ----
};

struct PageFuncs {
    // ---- page-script skeleton ----
    std::function<void()> prepare_common, prepare_private, prepare_special;

    // ---- page frame ----

    // ---- page text, narration, covers ----
};

struct PageState {
    PageVars vars;
    PageFuncs funcs;
};

}  // namespace fablorin
