// SIGTERM, SIGINT and SIGHUP (the terminal that started the app closed) end
// the process within a second, whatever the main thread is doing. (A hang-up
// that was ignored when the process started, as under nohup, stays ignored.)
//
// The first signal asks the loop to quit: the runtime sees it at the start
// of its next frame and ends the loop there, so no write is cut in half. If
// the process still runs a grace period later (the main thread is stuck, or
// its clean-up hangs), it exits at once, as it does on a second signal. The
// exit code is 128 plus the signal's number.
#pragma once

namespace engine::quitSignals {

inline constexpr int kGraceMs = 1000;

// Installs the handlers and the watcher thread; once per process.
void install(int graceMs = kGraceMs);
// The signal received (SIGTERM, SIGINT or SIGHUP), 0 while none.
int pending();

}  // namespace engine::quitSignals
