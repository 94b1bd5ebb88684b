// Telling the reader that the disk is full.
#pragma once

namespace fablorin {

struct Hub;

// The message "space_alert" with one OK, which closes it. Before the popup
// service exists (the curtain, the first download) only a line is printed.
void space_alert(Hub& hub);

}  // namespace fablorin
