/*
 * Runs the common hook, then swaps eight English text pictures for Korean ones when the text
 * language is Korean. The English objects must go first: the new pictures take over their names in
 * pageObjects, so a later removal by name would take off the Korean ones.
 */
#include "befores/befores.h"

#include "kelpmorBase/page/pageImage.h"

namespace fablorin::befores::before_871 {
namespace {

struct KoreanText {
    const char* name;  // the English picture it stands in for
    const char* file;
    float w, h, x, y;
};

// Each name here also stands in the removal list in init; keep the two in step.
constexpr KoreanText kKorean[] = {
    {"text_31_en", "p171_text_31_ko.png", 276, 49, 925, 607}, {"text_30_en", "p171_text_30_ko.png", 122, 29, 846, 559},
    {"text_28_en", "p171_text_28_ko.png", 150, 27, 522, 408}, {"text_9_en", "p171_text_9_ko.png", 166, 23, 826, 109},
    {"text_8_en", "p171_text_8_ko.png", 87, 26, 787, 74},     {"text_3_en", "p171_text_3_ko.png", 114, 23, 137, 202},
    {"text_2_en", "p171_text_2_ko.png", 83, 27, 121, 176},    {"text_1_en", "p171_text_1_ko.png", 171, 47, 168, 67},
};

}  // namespace

void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) {
    before_1::init(hub, pageObjects, N, sceneGroup);
    if (!textIsKorean(hub)) return;
    removeObjects(pageObjects, {"text_31_en", "text_9_en", "text_3_en", "text_1_en", "text_2_en", "text_8_en",
                                "text_28_en", "text_30_en"});
    for (const KoreanText& k : kKorean) {
        auto image = pageImage::make(hub, k.file, k.w, k.h);
        image->name = k.name;
        image->x = k.x;
        image->y = k.y;
        image->alpha = 1;
        pageImage::recordRest(*image);
        sceneGroup.insert(image);
        // Stored under the English name, so a lookup of "text_31_en" now finds the Korean picture.
        pageObjects[k.name] = image;
    }
}

}  // namespace fablorin::befores::before_871
