#include "host/common/stop_signal.h"

#include <csignal>
#include <initializer_list>

namespace common {
namespace {

volatile std::sig_atomic_t caught = 0;

void note(int signal) {
    caught = signal;
}

} // namespace

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        // One ignored by whoever started us (nohup, a shell's background
        // job) stays ignored.
        if (before.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
}

int stop_signal() {
    return caught;
}

} // namespace common
