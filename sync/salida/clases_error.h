#pragma once
// What a failed send means for its row, read from the error's text (senders
// put the status and the reply body there): transient (retry soon, and the
// breaker counts it), permanent validation (quarantine), or neither. The
// retry policies read the class as the error's kind.
#include <string_view>

#include "platform/resultado.h"

namespace tarvo::sync::salida {

// Empty text: no error.
bool isTransientCloudError(std::string_view error);
bool isPermanentValidationError(std::string_view error);

// The failure with its class as its kind: TipoError::Red when transient,
// TipoError::Validacion when permanent; neither keeps the sender's kind,
// save those two, which become TipoError::General.
Error clasificarFallo(Error e);

}  // namespace tarvo::sync::salida
