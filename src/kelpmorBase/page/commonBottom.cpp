/*
 * Supplies the bottom hook as an empty function that changes nothing.
 */
#include "kelpmorBase/page/commonBottom.h"

namespace fablorin::commonBottom {

void init(Hub&, PageObjects&, int, engine::Group&) {}

}  // namespace fablorin::commonBottom
