#pragma once
// What a failed send means for its row, read from the error's text (senders
// put the status and the reply body there): transient (retry soon, and the
// breaker counts it), permanent validation (quarantine), or neither.
#include <string_view>

namespace tarvo::salida {

// Empty text: no error.
bool isTransientCloudError(std::string_view error);
bool isPermanentValidationError(std::string_view error);

}  // namespace tarvo::salida
