#pragma once
// The local finished sales as the history reads them, and the rows they
// become. A finished sale is one not "abierto", or an account paid at the
// table; its date is fecha_cierre, else fecha_creacion.
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "core/zona_horaria/zona_empresa.h"
#include "platform/puente/escritor_json.h"
#include "platform/resultado.h"

namespace tarvo::pos {

struct VentaLocal {
  std::string id;
  std::string fecha;
  std::string nombre_eventual;
  std::string mesero_nombre;
  std::string cajero_nombre;
  double total = 0;
  double descuento = 0;
  double propina = 0;
  double tasa_bcv = 1;  // as stored, NULL read as 1
  std::string estado;
  std::string estado_mesa;
  std::string cliente_cedula;
  std::string cliente_telefono;
  std::string nota;
  std::vector<std::string> metodos_pago;  // distinct, non-empty, first use first
};

// Newest first, at most `limite`. With both dates, only dates whose day
// lies from the day before `desde` to the day after `hasta` (the exact
// company-date filter comes after, in the caller).
Resultado<std::vector<VentaLocal>> leerVentasLocales(bd::Pool& db, const std::string& desde, const std::string& hasta,
                                                     int limite);

// The history row (`busqueda` false) or the search row of a local sale.
void escribirVentaLocal(puente::EscritorJson& w, const VentaLocal& v, const ZonaEmpresa& zona, double tasa,
                        bool busqueda);

}  // namespace tarvo::pos
