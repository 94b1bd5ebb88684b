// The page layout parser.
#include <map>

#include "FuzzSupport.h"
#include "scenes/PageLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The map is new for each input, so no layout parsed from an earlier one carries over.
    std::map<int, fablorin::PageLayout> layouts;
    fablorin::pageLayouts::parse("fuzz", fuzzsupport::text(data, size), layouts);
    return 0;
}
