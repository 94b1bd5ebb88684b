/*
 * Tests just the slots filled at wiring time and lists the empty ones in the order checked; the
 * swapped slots are left out because being empty is normal for them.
 */
#include "kelpmorBase/shell/hubOps.h"

namespace fablorin {

std::vector<std::string> missingOps(const HubOps& ops) {
    std::vector<std::string> missing;
    auto check = [&missing](const auto& op) {
        if (!op) missing.emplace_back(op.name());
    };
    check(ops.prepare_common_2);
    check(ops.pageCont);
    check(ops.autoTurn);
    check(ops.goPage);
    check(ops.click_sound);
    check(ops.pageTurn_sound);
    check(ops.slide_sound);
    check(ops.alertShow_sound);
    return missing;
}

}  // namespace fablorin
