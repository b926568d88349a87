#pragma once
// One row of the outbox as the worker reads it, and the states a row goes
// through. A row the cloud accepted is deleted: "enviado" belongs to the
// writers that send by themselves, and the worker never touches it.
#include <cstdint>
#include <string>

namespace tarvo::sync::salida {

inline constexpr const char* kPendiente = "pendiente";
inline constexpr const char* kFallido = "fallido";
inline constexpr const char* kCuarentena = "cuarentena";
inline constexpr const char* kEnviado = "enviado";

struct OutboxItem {
  std::string ID;
  std::string Entidad;
  std::string Operacion;
  std::string Payload;
  int64_t Intentos = 0;  // failed attempts so far; NULL reads as 0
};

}  // namespace tarvo::sync::salida
