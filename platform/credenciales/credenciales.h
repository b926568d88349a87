#pragma once
// Where the cloud secrets live on this machine: the desktop's Secret Service
// (libsecret) when one answers on the session bus, else a file readable only
// by the user. Either keeps "missing" (nullopt) apart from "stored empty".
// Secrets never reach the log or an error text.
#include <memory>
#include <optional>
#include <string>

#include "platform/resultado.h"

namespace tarvo::credenciales {

class Almacen {
 public:
  virtual ~Almacen() = default;
  // nullopt when nothing is stored under `objetivo`.
  virtual Resultado<std::optional<std::string>> leer(const std::string& objetivo) = 0;
  // Replaces what was stored under `objetivo`.
  virtual Resultado<void> guardar(const std::string& objetivo, const std::string& valor) = 0;
  // Nothing stored is not an error.
  virtual Resultado<void> borrar(const std::string& objetivo) = 0;
  // Writes again what an earlier write could not store (see almacenEnMemoria).
  virtual Resultado<void> guardarPendientes() { return {}; }
};

// A JSON file created with mode 0600 inside a folder of mode 0700. A damaged
// file (not a JSON object) is reported once in the log and, at the next
// write, moved aside as "<ruta>.danado-<fecha>" for a fresh one.
std::unique_ptr<Almacen> almacenArchivo(std::string ruta);

// The Secret Service of the session, or null when none answers.
std::unique_ptr<Almacen> almacenSecretService();

// The Secret Service with the file as fallback for whatever it refuses (or
// the file alone when there is no Secret Service).
std::unique_ptr<Almacen> almacenConRespaldo(std::unique_ptr<Almacen> principal, std::unique_ptr<Almacen> archivo);

// This machine's store, kept in memory: the Secret Service with the file
// "TarvoPOS/credenciales.json" of the configuration folder as fallback. The
// choice is logged; the application makes one at first use.
std::unique_ptr<Almacen> almacenDelEquipo();

}  // namespace tarvo::credenciales

namespace tarvo::credenciales {

// Keeps what `interior` read or was given in memory, so that frequent reads
// cost no round trip; every write or removal through it refreshes the copy.
// A value `interior` refused to store (a full disk, a read-only folder) is
// still what every reader gets: the write returns the store's error, and the
// value is written again before the next write or removal and by
// guardarPendientes() (at shutdown), until it is stored or replaced.
std::unique_ptr<Almacen> almacenEnMemoria(std::unique_ptr<Almacen> interior);

}  // namespace tarvo::credenciales
