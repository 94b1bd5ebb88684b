// Before hooks on the real page scenes, and sprite sets.
#include <gtest/gtest.h>

#include "befores/befores.h"
#include "kelpmorBase/page/spriteGet.h"
#include "kelpmorBase/shell/useJson.h"
#include "support/page_app.h"
#include "kelpmorBase/page/pageImage.h"

using fablorin::PageObjects;
using testsupport::PageApp;

// Checks what the before hooks leave in a page's object map and group, then how sprite sets are
// built and played. The hooks are reached in two ways: enter() opens a real page, while direct
// calls to befores::init work on a small group and map from pageWith, first with the text language
// en and then with ko, so the same objects show what the second pass changes. The sprite tests
// need no app. Scenes are removed in TearDown, while the app they belong to still exists.
class BeforeHooks : public ::testing::Test, public PageApp {
protected:
    void TearDown() override { rt().scenes().removeAll(); }

    // A page holding rectangles under the given names, as a layout would.
    PageObjects pageWith(engine::Group& group, const std::vector<std::string>& names) {
        // Every rectangle is held by both the group and the map under one name, so a hook that
        // takes a picture away has to remove it from both.
        PageObjects objects;
        for (const auto& n : names) {
            auto r = engine::newRect(&group, 0, 0, 10, 10);
            r->name = n;
            objects[n] = r;
        }
        return objects;
    }
};

TEST_F(BeforeHooks, EveryPageGetsAFreshSpriteListAndKeepsItsLayout) {
    objects(4).spriteAll.thisSpriteCount = 3;  // left from an earlier visit
    enter(4);
    const auto& s = objects(4).spriteAll;
    // The planted 3 gives this check its force: a count that was never touched would show 3, not
    // 0.
    EXPECT_EQ(s.thisSpriteCount, 0);
    EXPECT_EQ(s.names, std::vector<std::string>{"numbers"});
    EXPECT_TRUE(s.sets.empty());
    EXPECT_EQ(view(4).child(0)->name, "pageIn");
    EXPECT_EQ(view(4).child(3)->name, "frame_3");
}

TEST_F(BeforeHooks, Page242InKoreanTakesItsEnglishTextPicturesAway) {
    auto group = engine::newGroup();
    auto objects = pageWith(*group, {"pageIn", "text_9_en", "text_31_en", "text_30_en"});
    fablorin::useJson::put(hub, "text", "en");
    fablorin::befores::init(hub, objects, 242, *group);
    EXPECT_EQ(objects.size(), 4u);

    fablorin::useJson::put(hub, "text", "ko");
    // This extra pointer keeps the node in memory after the hook has dropped it from the map and
    // the group, so alive() can still be asked below.
    auto nine = objects.at("text_9_en");
    fablorin::befores::init(hub, objects, 242, *group);
    EXPECT_FALSE(objects.count("text_9_en"));
    EXPECT_FALSE(objects.count("text_31_en"));
    EXPECT_TRUE(objects.count("text_30_en"));  // not one of page 242's eight
    EXPECT_FALSE(nine->alive());
    EXPECT_FALSE(group->findByName("text_9_en"));
    // init has run twice on this map, yet one name is listed: a pass starts the list afresh
    // instead of adding to it.
    EXPECT_EQ(objects.spriteAll.names, std::vector<std::string>{"numbers"});
    EXPECT_EQ(fablorin::useJson::read(hub)["projectName"], "kelpmor");

    // The real page 242 holds none of them: nothing goes, nothing comes.
    enter(242);
    EXPECT_EQ(view(242).child(0)->name, "pageIn");
}

TEST_F(BeforeHooks, Page871InKoreanPutsKoreanPicturesInPlaceOfTheEnglishOnes) {
    auto group = engine::newGroup();
    // The order here does not carry over: in the group the Korean pictures follow the table,
    // text_31_en first and text_1_en last.
    const std::vector<std::string> english = {"text_31_en", "text_9_en", "text_3_en",  "text_1_en",
                                              "text_2_en",  "text_8_en", "text_28_en", "text_30_en"};
    auto names = english;
    names.insert(names.begin(), "pageIn");
    auto objects = pageWith(*group, names);

    fablorin::useJson::put(hub, "text", "en");
    fablorin::befores::init(hub, objects, 871, *group);
    EXPECT_EQ(objects.at("text_31_en")->kind(), engine::NodeKind::Rect);

    fablorin::useJson::put(hub, "text", "ko");
    fablorin::befores::init(hub, objects, 871, *group);
    auto korean = std::dynamic_pointer_cast<engine::Image>(objects.at("text_31_en"));
    ASSERT_TRUE(korean);
    // The map key stays text_31_en although the file is the ko one, so a lookup by the English
    // name still finds the object. The file name says p171, not the page number 871.
    EXPECT_EQ(korean->file, docs() + "/images/p171_text_31_ko.png");
    EXPECT_EQ(korean->width, 276);
    EXPECT_EQ(korean->height, 49);
    EXPECT_EQ(korean->x, 925);
    EXPECT_EQ(korean->y, 607);
    EXPECT_EQ(*korean->ext<fablorin::LayoutRest>()->oldAlpha, 1);
    EXPECT_EQ(*korean->ext<fablorin::LayoutRest>()->oriY, 607);
    // Eight pictures on top, in the table's order; the English ones are gone.
    ASSERT_EQ(group->numChildren(), 9u);
    EXPECT_EQ(group->child(0)->name, "pageIn");
    EXPECT_EQ(group->child(1).get(), korean.get());
    EXPECT_EQ(group->child(8)->name, "text_1_en");
    for (const auto& n : english) EXPECT_EQ(objects.at(n)->kind(), engine::NodeKind::Image) << n;
}

namespace spriteGet = fablorin::spriteGet;

TEST(SpriteSets, MakeSetNamesPlacesAndNumbersItsSpritesBatchAfterBatch) {
    fablorin::SpriteAll all;
    all.sets["numbers"];  // the user puts the list there
    engine::SpriteSheet sheet{"/nowhere/sheet.png", 10, 10, 8, 4};
    spriteGet::Spec spec;
    // A sequence is given either as a start and a count (a: from frame 1, four frames) or as a
    // list of frames (b: 5, then 6).
    spec.sequences = {{"a", {}, 1, 4, 400.0, 1, "forward"}, {"b", {5, 6}, {}, {}, 200.0, 0, "forward"}};
    spec.howMany = 3;
    const std::vector<spriteGet::Position> positions = {{10, 20, 7}, {30, 40, 8}, {50, 60, 9}, {70, 80, 10}};
    spriteGet::makeSet(sheet, all, spec, positions);
    EXPECT_EQ(all.thisSpriteCount, 1);
    auto& list = all.sets["numbers"];
    ASSERT_EQ(list.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        const auto& s = *list[static_cast<std::size_t>(i) - 1];
        EXPECT_EQ(s.name, "1_" + std::to_string(i));
        EXPECT_EQ(s.x, positions[static_cast<std::size_t>(i) - 1].x);
        EXPECT_EQ(s.y, positions[static_cast<std::size_t>(i) - 1].y);
        EXPECT_EQ(s.ext<fablorin::SpriteSetItem>()->num, i);
        EXPECT_EQ(s.ext<fablorin::SpriteSetItem>()->numPosi, positions[static_cast<std::size_t>(i) - 1].numPosi);
    }
    list[1]->ext<fablorin::SpriteSetItem>()->moves("b");
    EXPECT_EQ(list[1]->sequence(), "b");
    EXPECT_TRUE(list[1]->isPlaying());
    EXPECT_EQ(list[1]->sheetFrame(), 5);

    // There is no second set name: nothing is built.
    spec.howMany = 1;
    spriteGet::makeSet(sheet, all, spec, positions);
    EXPECT_EQ(all.sets["numbers"].size(), 3u);
    // With a second name, the new set's sprites take the positions by their place.
    all.names.push_back("numbers");
    spriteGet::makeSet(sheet, all, spec, positions);
    ASSERT_EQ(list.size(), 4u);
    // Set 2, place 4: the call that built nothing used up no set number, and the place runs on
    // over the whole list, so positions[3] with x 70 is taken.
    EXPECT_EQ(list[3]->name, "2_4");
    EXPECT_EQ(list[3]->x, 70);
}

TEST(SpriteSets, ASequenceOfNameAndFramesRunsOnceForwardsAndBounceComesBack) {
    engine::SpriteSheet sheet{"/nowhere/sheet.png", 10, 10, 8, 4};
    spriteGet::Spec spec;
    spec.sequences.push_back({"walk", {3, 5, 7}});
    spec.sequences.push_back({"swing", {}, 2, 3, 300.0, 1, "bounce"});
    spec.x = 100;
    spec.w = 40;
    auto sprite = spriteGet::make(sheet, spec);
    EXPECT_EQ(sprite->x, 100);
    EXPECT_EQ(sprite->width, 40);
    EXPECT_EQ(sprite->height, 10);
    spriteGet::move(*sprite, "walk");
    std::vector<int> seen{sprite->sheetFrame()};
    for (int i = 0; i < 10; ++i) {
        sprite->update(1000.0 / 30);
        // Only changes of frame are noted, so the test fixes the order 3, 5, 7 and not how long a
        // frame shows.
        if (seen.back() != sprite->sheetFrame()) seen.push_back(sprite->sheetFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 5, 7}));
    EXPECT_FALSE(sprite->isPlaying());

    spriteGet::move(*sprite, "swing");
    seen = {sprite->sheetFrame()};
    // 300 ms over three frames is 100 ms a frame, so an update moves one step: from 2 to 3, 4, 3,
    // 2. The one loop ends there, and the other six updates leave frame 2 showing.
    for (int i = 0; i < 10; ++i) {
        sprite->update(100);
        seen.push_back(sprite->sheetFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 3, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_FALSE(sprite->isPlaying());
}
