#pragma once
// What this subsystem calls in the subsystems built after it. Each later
// subsystem fills its slots from its descriptor's start; until then every
// slot does the least its callers need. Held per App (serviciosPos), so each
// test's App starts with the defaults.
#include <functional>

namespace tarvo {
class App;
}

namespace tarvo::pos {

struct ServiciosPos {
  // The cloud circuit breaker: may a one-time cloud read go out now? Only
  // asked, never told the outcome. Allowed until the cloud sync fills it.
  std::function<bool()> allowRequest = [] { return true; };
};

ServiciosPos& serviciosPos(App& app);

}  // namespace tarvo::pos
