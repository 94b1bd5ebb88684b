// The app's own driver steps:
//   page N   enters page N afresh, as cleanGo does
//   text N   taps sentence N of the page shown
//   tilt X Y sets the device tilt (hub xGravity, yGravity), each -1 to 1
#pragma once

namespace engine {
class Driver;
}

namespace fablorin {

struct Hub;

void addAppSteps(engine::Driver& driver, Hub& hub);

}  // namespace fablorin
