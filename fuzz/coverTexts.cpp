// The cover text reader ("front.json", "end.json").
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/JsonParse.h"
#include "kelpmorBase/covers/coverTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = engine::parseJson(fuzzsupport::text(data, size));
    // A discarded value means the input was not JSON, so the cover text reader below is only given
    // documents that parsed.
    if (read.value.is_discarded()) return 0;
    const nlohmann::json& file = read.value;
    (void)fablorin::coverTexts::parse(file);
    return 0;
}
