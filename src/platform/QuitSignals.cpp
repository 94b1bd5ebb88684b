/*
 * Turns the first quit signal into a flag that pending() reports, and wakes a detached thread
 * through a pipe. That thread sleeps for the grace period, then ends the process if it still runs.
 */
#include "platform/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace engine::quitSignals {
namespace {

std::atomic<int> g_signal{0};
int g_wake[2] = {-1, -1};

// Only async-signal-safe calls here.
void onSignal(int sig) {
    int none = 0;
    // Only the first signal finds 0 here; a second one ends the process at once, with 130 for
    // SIGINT (2).
    if (!g_signal.compare_exchange_strong(none, sig)) _exit(128 + sig);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
}

void watch(int graceMs) {
    char byte;
    while (::read(g_wake[0], &byte, 1) < 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(graceMs));
    _exit(128 + g_signal.load());
}

}  // namespace

void install(int graceMs) {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    if (::pipe2(g_wake, O_CLOEXEC) != 0) return;
    std::thread(watch, graceMs).detach();
    // Handlers go in after the pipe is open, because onSignal writes to g_wake[1].
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Started under nohup, a hang-up stays ignored.
    struct sigaction hup {};
    if (sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler != SIG_IGN) sigaction(SIGHUP, &sa, nullptr);
}

int pending() { return g_signal.load(std::memory_order_relaxed); }

}  // namespace engine::quitSignals
