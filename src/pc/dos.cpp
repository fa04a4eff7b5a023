// DOS services: program exit, the environment and the calendar clock.
#include <cstdio>
#include <map>
#include <string>

#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

std::map<std::string, std::string> &environment() {
    static std::map<std::string, std::string> names;
    return names;
}

// The calendar reads calendar_base seconds at tick calendar_ticks of the virtual clock. The two
// change together, because dostime adds the whole seconds passed since that tick.
uint32_t calendar_base = calendar_start;
uint64_t calendar_ticks = 0;

} // namespace

void set_env(const char *name, const char *value) {
    if (value)
        environment()[name] = value;
    else
        environment().erase(name);
}

void set_calendar(uint32_t seconds) {
    calendar_base = seconds;
    calendar_ticks = detail::time;
}

namespace detail {
void reset_dos() {
    environment().clear();
    calendar_base = calendar_start;
    calendar_ticks = 0;
}
} // namespace detail

} // namespace pc

// Output is flushed before the throw; unwinding then runs the destructors of the frames up to the
// handler.
void dosexit(int code) {
    std::fflush(stdout);
    throw pc::Exit{code};
}

// The pointer is into the stored string, so it holds only until set_env changes or removes that
// name or reset_dos clears the map.
const char *dosgetenv(const char *name) {
    auto &names = pc::environment();
    auto it = names.find(name);
    return it == names.end() ? nullptr : it->second.c_str();
}

uint32_t dostime() {
    return pc::calendar_base +
           static_cast<uint32_t>((pc::detail::time - pc::calendar_ticks) / pc::pit_hz);
}
