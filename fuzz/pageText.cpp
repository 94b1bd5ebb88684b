// The page text reader, source and pack forms, checked against the app's line-style sets.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/JsonParse.h"
#include "kelpmorBase/text/insertTextSet.h"
#include "kelpmorBase/text/textData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto sets =
        fablorin::insertTextSet::load(std::string(FABLORIN_RESOURCE_DIR) + "/" + fablorin::insertTextSet::kFile);
    const auto read = engine::parseJson(fuzzsupport::text(data, size));
    if (read.value.is_discarded()) return 0;
    const nlohmann::json& file = read.value;
    (void)fablorin::textData::parse(file, sets);
    return 0;
}
