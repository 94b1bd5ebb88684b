/*
 * Replaces the page's sprite-set list with a default one and changes nothing else.
 */
#include "befores/befores.h"

namespace fablorin::befores::before_1 {

void init(Hub&, PageObjects& pageObjects, int, engine::Group&) { pageObjects.spriteAll = SpriteAll{}; }

}  // namespace fablorin::befores::before_1
