/*
 * Adds Enter taps at 0 and 100 ms to a script; inserted in front before the stable sort, they
 * precede its own keys of equal time.
 */
#include "host/headless/match_start.h"

#include <algorithm>

namespace headless {

void answer_match_start(common::Script &script) {
    common::Script startup = common::parse_script("0 tap enter\n100 tap enter\n");
    script.events.insert(script.events.begin(), startup.events.begin(), startup.events.end());
    std::stable_sort(
        script.events.begin(), script.events.end(),
        [](const common::KeyEvent &a, const common::KeyEvent &b) { return a.ms < b.ms; });
}

} // namespace headless
