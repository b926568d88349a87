// Station seeds and repairs, run at every opening (step of the migrations).
#include "core/base_datos/migraciones.h"

#include <string>

namespace tarvo::bd {

namespace {

constexpr const char* kContarEstaciones = "SELECT COUNT(*) FROM Estaciones_Impresion";

// A printer already chosen for the main station stays, since the station's own column must be
// blank here. A missing settings row, a NULL and an empty name all become '' through COALESCE, and
// then nothing is written.
constexpr const char* kRepararImpresoraPrincipal = R"(UPDATE Estaciones_Impresion
SET impresora = (SELECT impresora_cocina FROM Configuracion_Local WHERE id = 1)
WHERE es_principal = 1
  AND COALESCE(impresora, '') = ''
  AND COALESCE((SELECT impresora_cocina FROM Configuracion_Local WHERE id = 1), '') <> '')";

constexpr const char* kRepararCopias =
    "UPDATE Estaciones_Impresion SET copias = 1 WHERE copias IS NULL OR copias <= 0";

// A kitchen size of 0 or less in the settings is as unusable as none: it
// must not reach the station.
constexpr const char* kRepararTamanoPrincipal = R"(UPDATE Estaciones_Impresion
SET tamano_fuente = (SELECT COALESCE(tamano_fuente_cocina, 100) FROM Configuracion_Local WHERE id = 1)
WHERE es_principal = 1
  AND (tamano_fuente IS NULL OR tamano_fuente = 100 OR tamano_fuente <= 0)
  AND (SELECT COALESCE(tamano_fuente_cocina, 100) FROM Configuracion_Local WHERE id = 1) <> 100
  AND (SELECT COALESCE(tamano_fuente_cocina, 100) FROM Configuracion_Local WHERE id = 1) > 0)";

constexpr const char* kLeerCocina = R"(SELECT COALESCE(impresora_cocina, ''), COALESCE(copias_cocina, 1),
  COALESCE(tamano_fuente_cocina, 100)
FROM Configuracion_Local
WHERE id = 1)";

constexpr const char* kInsertarEstacion = R"(INSERT INTO Estaciones_Impresion
  (id, nombre, impresora, tipo_impresora, papel, tamano_fuente, copias, es_principal, activa)
VALUES (?, ?, ?, 'windows', '80mm', ?, ?, ?, 1))";

}  // namespace

void inicializarEstacionesImpresion(Enlace& con) {
  int64_t n = 0;
  auto cuenta = con.consultarFila(kContarEstaciones, {}, [&](const Fila& f) { n = f.entero(0); });
  // Without a count, n would stay 0 and pass for an empty table, so an error or no row ends the
  // step before the seeds.
  if (!cuenta || !*cuenta) return;

  // Seeds are for an empty table only, so a deleted bar station does not come back while another
  // one remains.
  if (n > 0) {
    (void)con.ejecutar(kRepararImpresoraPrincipal);
    (void)con.ejecutar(kRepararCopias);
    (void)con.ejecutar(kRepararTamanoPrincipal);
    return;
  }

  std::string impresora;
  int64_t copias = 0;
  int64_t tamano = 0;
  (void)con.consultarFila(kLeerCocina, {}, [&](const Fila& f) {
    impresora = f.texto(0);
    copias = f.entero(1);
    tamano = f.entero(2);
  });
  // Both values are still 0 when the settings row is missing or unreadable, so this also supplies
  // the defaults: 0 copies become 1 and a size of 0 becomes 100.
  if (copias < 1) copias = 1;
  if (tamano < 1) tamano = 100;
  (void)con.ejecutar(kInsertarEstacion, {"est_cocina", "Cocina", impresora, tamano, copias, 1});
  (void)con.ejecutar(kInsertarEstacion, {"est_barra", "Barra", "", 100, 1, 0});
}

}  // namespace tarvo::bd
