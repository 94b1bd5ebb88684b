// The zip entry guard and the archive lister: the input is tried as one
// entry name, then extracted as a whole archive under tight limits.
#include <filesystem>

#include "FuzzSupport.h"
#include "platform/zip/EntryPath.h"
#include "platform/zip/Extract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = fuzzsupport::text(data, size);
    (void)engine::entryPath(bytes);

    static const std::string dest = [] {
        const std::string d = fuzzsupport::scratch() + "/unzipped";
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string archive = fuzzsupport::writeScratch("input.zip", bytes);
    engine::UnzipOptions o;
    o.maxEntries = 64;
    o.maxTotalBytes = 1u << 20;
    o.freeBytes = [](const std::string&) { return std::uint64_t{1} << 40; };
    o.threads = 1;
    (void)engine::extractArchive(archive, dest, o);
    fuzzsupport::emptyFolder(dest);
    return 0;
}
