// The settings loader: the input is the settings file; it is read, then
// merged by a write of the recordings keys, as start-up and recording do.
#include <filesystem>

#include "FuzzSupport.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/useJson.h"

using fablorin::useJson::Json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fablorin::Hub* hub = new fablorin::Hub(fuzzsupport::runtime());  // kept for the run
    const std::string docs = fuzzsupport::runtime().files().dir(engine::Folder::Documents);
    fuzzsupport::emptyFolder(docs);
    hub->jsonData = Json::object();
    fuzzsupport::writeScratch("documents/" + std::string(fablorin::useJson::settingsFile),
                              fuzzsupport::text(data, size));

    const Json reading = fablorin::useJson::read(*hub);
    Json records = reading.contains("record_data") ? reading["record_data"] : Json::array();
    if (records.is_array() && !records.empty()) records[0] = Json{{"slots", {1, 0, 0, 0, 0}}};
    (void)fablorin::useJson::put(*hub, "record_data", records);
    Json tapes = reading.contains("tapes") ? reading["tapes"] : Json::object();
    if (tapes.is_object()) tapes["1_1"] = "tape_1_1.wav";
    (void)fablorin::useJson::put(*hub, "tapes", tapes);
    fablorin::useJson::writeDefaults(*hub, fablorin::useJson::read(*hub));
    return 0;
}
