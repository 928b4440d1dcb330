#include "app/stop_signals.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void HoldStopSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool TakeStopSignal() {
    // Held back signals wait as pending; this takes one without waiting.
    const sigset_t set = StopSignals();
    const timespec now{};
    return sigtimedwait(&set, nullptr, &now) > 0;
}
