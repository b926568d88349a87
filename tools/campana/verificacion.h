#pragma once
// The comparison at the end: the cloud (the stand-in's REST, read with its
// key and without the proxy), the till's SQLite and the campaign's record of
// what the till acknowledged.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "avisos.h"
#include "registro.h"

namespace campana {

struct Hallazgo {
  std::string clase;    // "falta", "doble", "distinto"
  std::string entidad;  // "venta", "anulación", "cuenta", "abono", "cuadre"
  std::string id;
  std::string detalle;
  std::string traza;  // the proxy's request numbers that carried the id
};

struct Resultado {
  int acusadas = 0, unaVez = 0, faltan = 0, dobles = 0, distintas = 0;
  std::vector<Hallazgo> hallazgos;
  std::vector<std::string> salidaRestante;  // outbox rows left, with why
  std::vector<std::string> integridad;      // integrity check failures
  bool bien() const {
    return faltan == 0 && dobles == 0 && distintas == 0 && salidaRestante.empty() && integridad.empty();
  }
};

struct FuentesVerificacion {
  std::string nubeUrl, nubeClave, sede;
  std::vector<std::pair<std::string, std::string>> bases;  // each till's name and database file
  std::string registroProxy;  // "#n ... falla=X" lines
  std::string cuerposProxy;   // "n<TAB>body" lines
  // Rows missing found during the run ("table id"), traced here.
  std::vector<Hallazgo> previos;
  // Each till's notices, by its number from 0.
  std::vector<const OyenteAvisos*> oyentes;
};

Resultado verificar(const FuentesVerificacion& f, Registro& reg);

// The ids the cloud holds in the tables no write ever takes a row from
// (invoices, voids, closings and their lines), by table; empty when any of
// them cannot be read.
using FilasGuardadas = std::map<std::string, std::set<std::string>>;
std::optional<FilasGuardadas> filasGuardadas(const std::string& nubeUrl, const std::string& nubeClave);
// Each row of `antes` that `despues` lacks, as "table id" (an invoice by its id_pos).
std::vector<std::string> perdidas(const FilasGuardadas& antes, const FilasGuardadas& despues);

// The rows still in the outbox (only those still to send, when
// `soloPendientes`), one text each; `leida` false when it cannot be read.
// Rows their writer keeps once it sent them ('enviado', a debt payment sent
// at once) are done: their change is checked in the cloud like any other.
std::vector<std::string> filasSalida(const std::string& baseCaja, bool& leida, bool soloPendientes = false);

// The sales still queued at the till that it already tried to send: the
// cloud may hold them, their answer lost, and they will go again.
std::set<std::string> ventasReintentadas(const std::string& baseCaja);

// PRAGMA integrity_check: "ok" or what it found.
std::string integridad(const std::string& baseCaja);

}  // namespace campana
