#pragma once
// Free-text log lines on standard error, in the standard logger's form
// ("2006/01/02 15:04:05 texto"). Never pass secrets here.
#include <fmt/core.h>
#include <string_view>

namespace tarvo {

void escribirLog(std::string_view linea);

template <class... A>
void logf(fmt::format_string<A...> formato, A&&... args) {
  escribirLog(fmt::format(formato, std::forward<A>(args)...));
}

}  // namespace tarvo
