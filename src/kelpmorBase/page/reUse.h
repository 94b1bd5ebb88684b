// Picture items: a page's full picture shown in the place and shape of
// another object (the page curl swaps the two pictures of a turn with them).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace fablorin {

struct Hub;

// The picture items made into one store, newest last.
struct PictureStore {
    std::vector<std::shared_ptr<engine::Image>> items;
    std::weak_ptr<engine::Group> thisG;  // where the items go
    int callScreen = 0;                  // page of the last item made
    std::string atFirst;                 // "done" once reUseItems has used the store
};

// An object's duplicates, by key.
struct PictureTwins final : engine::NodeExtension {
    std::map<std::string, PictureStore> twins;
};

// Where and how a picture item is drawn.
struct PictureModel {
    float width = 0, height = 0, x = 0, y = 0, alpha = 1;
    std::string name;
    engine::CornerOffsets corners;
};

// Optional overrides for one item.
struct ItemSpec {
    std::optional<std::string> name;   // replaces the model's name in the small picture's file name
    std::optional<std::string> small;  // "a": the small picture
    std::optional<float> w, h, x, y;
};

namespace reUse {

// Makes the picture of the page ("images/p<page>_pagein.png", or the small
// "imgAdd/p<prefix>_<stem><page as two digits>a.png") at the model's place,
// appends it to the store and puts it into the store's group.
void makeItems(Hub& hub, const PictureModel& model, PictureStore& store, const std::string& prefix, int page,
               const ItemSpec* spec = nullptr);
// Replaces the store's visible picture by the page's in the same place and
// shape; page 0 only hides it.
void reUseItems(Hub& hub, const engine::NodePtr& first, PictureStore& store, const std::string& prefix, int page,
                const ItemSpec* spec = nullptr);
// The n-th duplicate under key lies (gapX + width / 2) x n right of the
// model and gapY below it.
void duplicateItem(Hub& hub, const std::string& key, engine::Node& model, engine::Group& group, float gapX,
                   float gapY, int page);

}  // namespace reUse
}  // namespace fablorin
