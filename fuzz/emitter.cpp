// The emitter parameter file reader; an emitter it makes then runs for a few frames.
#include "FuzzSupport.h"
#include "kelpmorBase/animation/particleDesigner.h"
#include "platform/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::writeScratch("emitter.json", fuzzsupport::text(data, size));
    auto e = fablorin::particleDesigner::newEmitter(fuzzsupport::runtime(), "emitter.json", fuzzsupport::scratch());
    if (!e) return 0;
    // Half a second of frames, a stop and a restart: spawning and moving under any parameters.
    for (int frame = 0; frame < 30; ++frame) {
        if (frame == 20) e->stop();
        if (frame == 25) e->start();
        e->update(1000.0 / 60);
    }
    return 0;
}
