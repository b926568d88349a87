/*
 * Reads the active payment methods that the terminal's branch sees and checks a typed name against
 * them. Both readers hand a base SELECT to one helper, which appends the branch filter and the
 * order and passes each row to a callback. Only the plain name list falls back to the built-in
 * methods, and the check builds on that list.
 */
#include "pos/metodos_pago/metodos_pago.h"

#include <algorithm>

#include "core/texto/minusculas.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/metodos_pago/filtro_sede.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kNombres = "SELECT nombre FROM Metodos_Pago WHERE activo = 1";
constexpr std::string_view kDetallados =
    "SELECT nombre, IFNULL(sede_id, ''), IFNULL(requiere_banco, 0), IFNULL(canal, 'OTRO') FROM Metodos_Pago "
    "WHERE activo = 1";
// Kept apart from the SELECTs because the branch condition has to extend their WHERE before the
// order is appended.
constexpr std::string_view kOrdenMetodos = " ORDER BY rowid";

// Runs `base` with the branch filter of the terminal's branch.
template <class F>
Resultado<void> consultarDeLaSede(bd::Pool& db, std::string_view base, F porFila) {
  const FiltroSede filtro = filtroSede(columnaAjustes(db, kSedeTerminal));
  const std::string sql = std::string(base) + filtro.condicion + std::string(kOrdenMetodos);
  return db.consultar(sql, filtro.args, porFila);
}

}  // namespace

void to_json(nlohmann::json& j, const MetodoPagoDetallado& m) {
  j = nlohmann::json{{"nombre", m.nombre}, {"sede_id", m.sede_id}, {"requiere_banco", m.requiere_banco},
                     {"canal", m.canal}};
}

Resultado<std::vector<std::string>> ObtenerMetodosPago(App& app) {
  auto db = baseDatos(app);
  if (!db) return fallo(db.error());
  std::vector<std::string> nombres;
  auto r = consultarDeLaSede(**db, kNombres, [&](const bd::Fila& f) { nombres.push_back(f.texto(0)); });
  if (!r) return fallo(r.error().envolver("error consultando métodos de pago"));
  if (nombres.empty()) return metodosIncorporados();
  return nombres;
}

Resultado<void> exigirMetodoConocido(App& app, const std::string& metodo) {
  auto nombres = ObtenerMetodosPago(app);
  if (!nombres) return fallo(nombres.error());
  // Written as the cashier types it: case and surrounding blanks aside.
  const std::string buscado = minusculasUnicode(recortar(metodo));
  const auto igual = [&](const std::string& n) { return minusculasUnicode(recortar(n)) == buscado; };
  // The built-in names are tested separately because a branch with methods of its own gets a list
  // without them: "Cashea" passes even where the table offers only "Zelle".
  if (std::ranges::none_of(*nombres, igual) && std::ranges::none_of(metodosIncorporados(), igual))
    return fallo("método de pago desconocido: " + metodo, TipoError::Validacion);
  return {};
}

Resultado<std::vector<MetodoPagoDetallado>> ObtenerMetodosPagoDetallados(App& app) {
  auto db = baseDatos(app);
  if (!db) return fallo(db.error());
  std::vector<MetodoPagoDetallado> metodos;
  auto r = consultarDeLaSede(**db, kDetallados, [&](const bd::Fila& f) {
    // The SELECT gives the other columns a default for NULL but not the name, so a nameless row is
    // dropped here.
    if (f.esNulo(0)) return;
    metodos.push_back({f.texto(0), f.texto(1), f.entero(2) == 1, f.texto(3)});
  });
  if (!r) return fallo(r.error().envolver("error consultando métodos de pago"));
  return metodos;
}

}  // namespace tarvo::pos
