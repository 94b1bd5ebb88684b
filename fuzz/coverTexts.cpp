// The cover text reader ("front.json", "end.json").
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "kelpmorBase/covers/coverTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = nlohmann::json::parse(fuzzsupport::text(data, size), nullptr, false);
    if (file.is_discarded()) return 0;
    (void)fablorin::coverTexts::parse(file);
    return 0;
}
