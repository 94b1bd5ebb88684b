// The hub: the one process-wide table of the app's shared state and services.
// Plain data members for state; module objects for services; std::function
// members only where an operation is swapped at run time.
#pragma once

namespace engine {
class Runtime;
}

namespace fablorin {

struct Hub {
    explicit Hub(engine::Runtime& runtime) : rt(runtime) {}
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    engine::Runtime& rt;

    // ---- start-up, book model, settings, texts, exit and back key ----

    // ---- tween box, touch listeners, hold button, page helpers ----
};

}  // namespace fablorin
