#include "host/headless/headless.h"

#include "pc/machine.h"

namespace headless {

Host::Host(Script script) : feeder_(std::move(script), pc::now()) {
    pc::set_pacing(pc::Pacing::FreeRunning);
    pc::set_host(this);
}

Host::~Host() {
    pc::set_host(nullptr);
}

void Host::present(int, int) {
    ++presents;
}

} // namespace headless
