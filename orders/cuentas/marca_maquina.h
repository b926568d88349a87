#pragma once
// A stamp in the machine's own zone, for the records the cloud reads as the
// terminal's wall clock.
#include <chrono>
#include <string>

namespace tarvo::orders {

// RFC 3339 with whole seconds and the machine's offset at that instant
// ("Z" when it is zero).
std::string marcaMaquinaRFC3339(std::chrono::system_clock::time_point t);

}  // namespace tarvo::orders
