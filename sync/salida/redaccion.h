#pragma once
// Error texts carry the cloud's reply body, and a reply may echo the request
// (the sale function receives the session token in its body). Before such a
// text is stored or logged, every token the sends used becomes "[REDACTADO]".
// The error classes read the text before this.
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::sync::salida {

inline constexpr const char* kRedactado = "[REDACTADO]";

// Empty tokens are ignored.
std::string redactarTokens(std::string texto, const std::vector<std::string>& tokens);

}  // namespace tarvo::sync::salida
