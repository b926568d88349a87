#pragma once
// File work on database files that must never leave a torn or half-named
// file behind: copies go through SQLite to a temporary name, are synced and
// only then renamed into place.
#include <mutex>
#include <string>
#include <utility>

#include "platform/resultado.h"

namespace tarvo::archivos {

// Held by whatever copies, moves or replaces the database file, so that a
// move, a restore and a backup never interleave. One per App.
struct CerrojoArchivoBD {
  std::mutex m;
};

// Removes a temporary file unless it was kept.
class Temporal {
 public:
  explicit Temporal(std::string ruta) : ruta_(std::move(ruta)) {}
  ~Temporal();
  Temporal(const Temporal&) = delete;
  Temporal& operator=(const Temporal&) = delete;
  const std::string& ruta() const { return ruta_; }
  void conservar() { ruta_.clear(); }

 private:
  std::string ruta_;
};

// An empty file created with mode 0600 beside `destino`, named
// ".<nombre de destino>.<pid>-<azar><sufijo>".
Resultado<std::string> crearTemporal(const std::string& destino, const std::string& sufijo);

// True when `nombre` is one of crearTemporal's names for a file beside
// `destino`'s name with `sufijo` (a SQLite journal of it too), made by a
// process that is gone.
bool temporalDeProcesoMuerto(const std::string& nombre, const std::string& nombreDestino, const std::string& sufijo);

// Removes what interrupted restores and moves left beside `destino` (a kill
// during the copy leaves a database-sized file), when the process that made
// it is gone.
void limpiarTemporalesHuerfanos(const std::string& destino);

Resultado<void> sincronizarArchivo(const std::string& ruta);
// Makes a rename inside `carpeta` durable.
void sincronizarCarpeta(const std::string& carpeta);

// rename(2) then a sync of the target's folder.
Resultado<void> renombrar(const std::string& origen, const std::string& destino);

// Removes `ruta` with its -wal, -shm and -journal files; missing ones are fine.
void eliminarConDiarios(const std::string& ruta);
void eliminarDiarios(const std::string& ruta);

// True when the file starts with SQLite's 16-byte header.
Resultado<bool> tieneCabeceraSQLite(const std::string& ruta);

// A consistent copy of the database at `origen` (its write-ahead journal
// included) into the existing empty file `destino`, through SQLite's online
// backup. The copy is left in rollback-journal mode and synced.
Resultado<void> copiarBaseDatos(const std::string& origen, const std::string& destino);

// Opens read-only and runs PRAGMA quick_check; checks that the file holds
// the settings table every database of this system has.
Resultado<void> verificarBaseDatos(const std::string& ruta);

}  // namespace tarvo::archivos
