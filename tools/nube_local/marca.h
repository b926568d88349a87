#pragma once
#include <string>

namespace tarvo::nube_local {

// Now, as the cloud writes a timestamptz: microseconds and "+00:00".
std::string ahoraUTC();

}  // namespace tarvo::nube_local
