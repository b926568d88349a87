#pragma once
// What a failed system call says, in the cashier's language: the C library's
// own texts are English.
#include <string>

namespace tarvo {

std::string textoErrno(int e);

}  // namespace tarvo
