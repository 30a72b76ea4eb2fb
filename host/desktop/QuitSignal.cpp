/*
 * Turns SIGINT and SIGTERM into a process-wide flag that stays set until clear(), for the running
 * program to poll.
 */
#include "host/desktop/QuitSignal.h"

#include <signal.h>

#include <atomic>

namespace desktop {

namespace {

std::atomic<bool> g_received{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onSignal(int) { g_received.store(true); }

}  // namespace

void QuitSignal::install()
{
    // Zeroed flags leave out SA_RESTART, so a blocking system call can return early with EINTR.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignal::received() { return g_received.load(); }

void QuitSignal::clear() { g_received.store(false); }

}  // namespace desktop
