#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/Runtime.h"

namespace fs = std::filesystem;

namespace fuzzsupport {
namespace {

// Readers print a line for every bad input; at fuzzing speed that only slows
// the run. FUZZ_VERBOSE=1 keeps the lines.
const bool quiet = [] {
    const char* v = std::getenv("FUZZ_VERBOSE");
    if (!v || std::string(v) != "1") engine::setLogSink([](const std::string&) {});
    return true;
}();

struct Scratch {
    std::string path;
    Scratch() {
        // In memory where there is such a folder: the settings store syncs every write.
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path = (base / ("fablorin-fuzz-" + std::to_string(::getpid()))).string();
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

const std::string& scratch() {
    static Scratch s;
    return s.path;
}

std::string writeScratch(const std::string& name, std::string_view data) {
    const std::string path = scratch() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
    return path;
}

void emptyFolder(const std::string& path) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path, ec)) fs::remove_all(e.path(), ec);
}

engine::Runtime& runtime() {
    // Kept for the whole run on purpose: readers hold on to it.
    static engine::Runtime* rt = [] {
        const std::string docs = scratch() + "/documents", temp = scratch() + "/temporary";
        fs::create_directories(docs);
        fs::create_directories(temp);
        engine::RuntimeOptions o;
        o.headless = true;
        o.resourceDir = FABLORIN_RESOURCE_DIR;
        o.documentsDir = docs;
        o.temporaryDir = temp;
        return new engine::Runtime(o);
    }();
    return *rt;
}

}  // namespace fuzzsupport
