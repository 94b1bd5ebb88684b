// The hold-button service of the hub. Counts are timer ticks (one per frame),
// not milliseconds.
#include "kelpmorBase/shell/Hub.h"
#include "platform/Runtime.h"

namespace fablorin {

void Hub::holdBtn() {
    rt.timers().cancel(holdBtn_addID);  // a second call replaces the service
    holdBtn_addID = rt.timers().every(10, [this] {
        holdBtn_count += holdBtn_count_add;
        if (holdBtn_count > holdBtn_howMuch) {
            holdBtn_isOn = true;
            if (holdBtn_act) {
                auto act = holdBtn_act;  // the action may re-arm the service
                act();
            }
            holdBtn_sleep();
        }
    });
    rt.timers().pause(holdBtn_addID);
}

void Hub::holdBtn_awake() {
    holdBtn_act = nullptr;
    holdBtn_isOn = false;
    holdBtn_count = 0;
    rt.timers().resume(holdBtn_addID);
}

void Hub::holdBtn_sleep() { rt.timers().pause(holdBtn_addID); }

}  // namespace fablorin
