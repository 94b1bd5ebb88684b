/*
 * Sets the popup's style and OK action before asking the popup service to show, or only logs when
 * that service is absent.
 */
#include "kelpmorBase/shell/spaceAlert.h"

#include "kelpmorBase/shell/Hub.h"
#include "platform/Log.h"

namespace fablorin {

void space_alert(Hub& hub) {
    if (!hub.services.pop) {
        engine::logLine("space_alert", "no popup service before the overlay: the reader is not told");
        return;
    }
    hub.overlay.pop_style = "space_alert";
    hub.ops.pop_act = [&hub] {
        if (hub.services.pop) hub.services.pop->pop_hide();
    };
    hub.services.pop->pop_say_ok();
}

}  // namespace fablorin
