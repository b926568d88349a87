#pragma once
// Errors as values: every operation returns Resultado<T>; the text is the
// operator's, in Spanish, wrapped with context as it travels up.
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace tarvo {

enum class TipoError {
  General,
  Validacion,    // bad input from the operator or the page
  NoEncontrado,
  BaseDatos,
  Red,           // transport failure: worth retrying
  Autorizacion,  // 401/403 or a refused credential
  Servidor,      // the peer answered with an error status
  Cerrado,       // the resource (database, server) was closed
  SinRespuesta,  // the peer (a printer) did not answer within its bound: another try costs another bound
};

struct Error {
  std::string mensaje;
  TipoError tipo = TipoError::General;

  // "contexto: mensaje", keeping the kind.
  [[nodiscard]] Error envolver(std::string_view contexto) const {
    return Error{std::string(contexto) + ": " + mensaje, tipo};
  }
};

template <class T>
using Resultado = std::expected<T, Error>;

inline std::unexpected<Error> fallo(std::string mensaje, TipoError tipo = TipoError::General) {
  return std::unexpected<Error>(Error{std::move(mensaje), tipo});
}

inline std::unexpected<Error> fallo(Error e) { return std::unexpected<Error>(std::move(e)); }

}  // namespace tarvo
