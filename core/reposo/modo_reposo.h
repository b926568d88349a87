#pragma once
// Rest mode: the page raises it after five idle minutes. While it is set the
// workers that only keep local copies fresh slow down; waiter orders keep
// arriving.
#include <functional>

namespace tarvo {

class App;

// The flag, for the workers that slow down while resting.
bool modoReposo(App& app);

// What waking from rest starts (the waiter-order intake). Its owner installs
// it at start-up; without it waking only clears the flag.
void fijarAlDespertarReposo(App& app, std::function<void()> fn);

// Sets or clears the flag and logs the change. Clearing a set flag runs the
// wake-up hook in a task of its own, so orders that came in during the slower
// rest ticks are taken in at once.
void SetModoReposo(App& app, bool on);

}  // namespace tarvo
