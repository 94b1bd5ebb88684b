// The settings loader: the input is the settings file; it is read, each
// recording entry and each page's tape list is read as the recording panel
// and the tapes read them, then the recordings keys are merged by a write, as
// start-up and recording do.
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "kelpmorBase/recording/recordData.h"
#include "kelpmorBase/recording/recorderBox.h"
#include "kelpmorBase/shell/Hub.h"
#include "kelpmorBase/shell/useJson.h"

using fablorin::useJson::Json;

namespace {

// An entry read back from what it writes is the same entry.
void readRecords(const Json& records) {
    if (!records.is_array()) return;
    for (const Json& value : records) {
        auto entry = fablorin::recordData::parse(value);
        if (!entry || !entry.value()) continue;
        auto again = fablorin::recordData::parse(entry.value()->toJson());
        if (!again || !again.value() || !(*again.value() == *entry.value())) std::abort();
    }
}

void readTapes(const Json& tapes) {
    if (!tapes.is_object()) return;
    for (auto it = tapes.begin(); it != tapes.end(); ++it) {
        if (it.key().rfind("t_", 0) != 0) continue;
        const int page = std::atoi(it.key().c_str() + 2);
        for (int v : fablorin::recorderBox::pageList(tapes, page, 8))
            if (v < 0 || v > 4) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fablorin::Hub* hub = new fablorin::Hub(fuzzsupport::runtime());  // kept for the run
    const std::string docs = fuzzsupport::runtime().files().dir(engine::Folder::Documents);
    fuzzsupport::emptyFolder(docs);
    hub->jsonData = Json::object();
    fuzzsupport::writeScratch("documents/" + std::string(fablorin::useJson::settingsFile),
                              fuzzsupport::text(data, size));

    const Json reading = fablorin::useJson::read(*hub);
    Json records = reading.contains("record_data") ? reading["record_data"] : Json::array();
    readRecords(records);
    if (records.is_array() && !records.empty()) records[0] = fablorin::recordData::Entry{}.toJson();
    (void)fablorin::useJson::put(*hub, "record_data", records);
    Json tapes = reading.contains("tapes") ? reading["tapes"] : Json::object();
    readTapes(tapes);
    if (tapes.is_object()) tapes["t_40"] = {0, 2, 4};
    (void)fablorin::useJson::put(*hub, "tapes", tapes);
    fablorin::useJson::writeDefaults(*hub, fablorin::useJson::read(*hub));
    return 0;
}
