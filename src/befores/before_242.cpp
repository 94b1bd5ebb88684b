/*
 * Runs the common hook, then, for Korean text, takes eight English text pictures off the page and
 * puts nothing in their place.
 */
#include "befores/befores.h"

namespace fablorin::befores::before_242 {

void init(Hub& hub, PageObjects& pageObjects, int N, engine::Group& sceneGroup) {
    before_1::init(hub, pageObjects, N, sceneGroup);
    if (!textIsKorean(hub)) return;
    removeObjects(pageObjects, {"text_32_en", "text_9_en", "text_3_en", "text_1_en", "text_2_en", "text_8_en",
                                "text_29_en", "text_31_en"});
}

}  // namespace fablorin::befores::before_242
