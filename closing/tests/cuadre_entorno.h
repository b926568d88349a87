#pragma once
// The closing fixture with the shift's helpers: a whole database emptied
// between table cases, a count as the page sends it, and the figures of a
// shift written as one line per method.
#include <nlohmann/json.hpp>

#include <string>

#include "closing/tests/closing_entorno.h"

namespace tarvo::pruebas {

inline constexpr const char* kFechaVenta = "2026-12-14";  // the business date of kMomentoVenta

class EntornoCuadre : public EntornoClosing {
 public:
  void limpiarVentas() {
    for (const char* t : {"Pagos_Pedido", "Cuentas_Por_Cobrar", "Pedidos", "Cierres_Turno", "Sync_Outbox"})
      sql(std::string("DELETE FROM ") + t);
  }

  // The page's eleven arguments; the declared amounts add up to `fisico`.
  static nlohmann::json cuadre(const std::string& fecha = kFechaVenta, double brutas = 100, double esperado = 100,
                               double fisico = 100) {
    const nlohmann::json filas = nlohmann::json::array(
        {{{"metodo", "Efectivo USD"}, {"banco", "N/A"}, {"referencia", "N/A"}, {"cliente", ""}, {"monto", fisico},
          {"moneda", "USD"}}});
    return nlohmann::json::array({fecha, 40, filas, fisico, brutas, esperado, 0, fisico, 0, 0, fisico - esperado});
  }
  Resultado<puente::Json> guardar(const nlohmann::json& args = cuadre()) { return llamar("GuardarCuadreDetallado", args); }

  // "Método=DOC:monto[a][m][r], ..." per method, each list in order.
  static std::string resumen(const nlohmann::json& listas) {
    std::string s;
    for (const auto& [metodo, registros] : listas.items()) {
      s += metodo + "=";
      for (const auto& r : registros) {
        s += r["numeroDocumento"].get<std::string>() + ":" + nlohmann::json(r["ventaMonto"]).dump();
        if (r.value("esAbono", false)) s += "a";
        if (r.value("esMontoManual", false)) s += "m";
        if (r.value("esReembolso", false)) s += "r";
        s += " ";
      }
      s.back() = ';';
    }
    return s;
  }
  std::string figuras(const std::string& fecha) {
    auto r = llamar("ObtenerClientesTurnoPorFecha", nlohmann::json::array({fecha}));
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    return r ? resumen(*r) : "error";
  }
  std::string cierres() {
    std::string s;
    (void)app.db()->consultar("SELECT json_extract(payload_json, '$.turno') FROM Cierres_Turno ORDER BY id", {},
                              [&](const bd::Fila& f) { s += f.texto(0) + ";"; });
    return s;
  }
  // Each row's stamp as its closing's label: "V1=Turno 1;V2=;".
  std::string sellos(std::string_view tabla) {
    std::string s;
    (void)app.db()->consultar(
        "SELECT x.id, IFNULL(json_extract(c.payload_json, '$.turno'), '') FROM " + std::string(tabla) +
            " x LEFT JOIN Cierres_Turno c ON c.id = x.cierre_turno_id ORDER BY x.id",
        {}, [&](const bd::Fila& f) { s += f.texto(0) + "=" + f.texto(1) + ";"; });
    return s;
  }
};

}  // namespace tarvo::pruebas
