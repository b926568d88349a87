#pragma once
// What every CUPS document shares, raw or drawn: one connection of its own,
// the scheduler's reason for a refusal, and the wait until the job has
// printed, the job cancelled when it does not.
#include <cups/cups.h>

#include <chrono>
#include <string>

#include "platform/resultado.h"

namespace tarvo::impresion {

// The texts a failed document reports, with the printer and the reason.
inline constexpr const char* kNoAbre = "no se pudo abrir la impresora '{}': {}";
inline constexpr const char* kNoInicia = "no se pudo iniciar la impresión en '{}': {}";
inline constexpr const char* kNoEnvia = "error enviando datos a la impresora '{}': {}";
inline constexpr const char* kSinServicio = "el servicio de impresión no está disponible";

// One connection to the scheduler (CUPS_SERVER or the system's), closed
// with the object.
class Conexion {
 public:
  Conexion();
  ~Conexion();
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;
  http_t* get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  http_t* h_;
};

// What the scheduler said last on this thread.
std::string razonCups();

// On a connection of its own: the one the document went through may be
// in the middle of a broken request.
void cancelarTrabajo(const std::string& impresora, int trabajo);

// Sends `datos` as the one document of `trabajo` and waits until the job is
// completed; on any failure the job is cancelled.
Resultado<void> enviarDocumento(http_t* http, const std::string& impresora, int trabajo, const char* titulo,
                                const char* formato, std::string_view datos, std::chrono::seconds limite);

}  // namespace tarvo::impresion
