// The emitter parameter file reader.
#include "FuzzSupport.h"
#include "kelpmorBase/animation/particleDesigner.h"
#include "platform/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeScratch("emitter.json", fuzzsupport::text(data, size));
    (void)fablorin::particleDesigner::newEmitter(fuzzsupport::runtime(), "emitter.json", fuzzsupport::scratch());
    return 0;
}
