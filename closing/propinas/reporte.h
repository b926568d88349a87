#pragma once
// The tips report: the tipped sales of a range of dates, each split into the
// share that sits in the drawer and the share that arrived digitally, and
// their totals by cashier, waiter and payment method. Both sources (this
// till's database, the branch in the cloud) deliver the same sale record.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tarvo::closing {

struct PropinaPagoItem {
  std::string id;
  std::string tipo;  // method name, trimmed
  double monto = 0;
  double tasa_cambio = 0;
};

struct PropinaFacturaItem {
  std::string id;
  std::string id_pos;
  std::string numero_documento;
  std::string numero_orden;
  std::string fecha_creacion;
  std::string nombre_eventual;
  std::string cliente_nombre;
  std::string cajero;
  std::string cajero_nombre;
  std::string usuario_id;
  std::string mesero_nombre;
  double total = 0;
  double descuento = 0;
  double propina = 0;
  double propina_bs = 0;
  double propina_efectivo_usd = 0;
  double propina_digital_usd = 0;
  double tasa_bcv = 1;
  std::string estado_mesa;
  std::string tipo_documento;
  std::vector<std::string> metodos_pago;
  std::vector<PropinaPagoItem> pagos;
  bool es_mi_usuario = false;
  bool es_local = false;
};

struct PropinaGrupoCajero {
  std::string nombre;
  std::string usuario_id;
  int facturas = 0;
  double monto_usd = 0;
  double monto_bs = 0;
  double efectivo_usd = 0;
  double digital_usd = 0;
  bool es_mi_usuario = false;
};

struct PropinaGrupoMesero {
  std::string nombre;
  int mesas = 0;
  double monto_usd = 0;
  double monto_bs = 0;
};

struct PropinaGrupoMetodo {
  std::string metodo;
  bool es_efectivo = false;
  int facturas = 0;
  double monto_usd = 0;
  double monto_bs = 0;
};

struct ReportePropinasPOS {
  std::string modo = "local";
  std::string origen = "local";
  std::string advertencia;
  std::string usuario_activo_id;
  std::string usuario_activo_nombre;
  double total_propinas_usd = 0;
  double total_propinas_bs = 0;
  double total_efectivo_usd = 0;
  double total_digital_usd = 0;
  int cantidad_facturas = 0;
  double promedio_propina_usd = 0;
  std::vector<PropinaGrupoCajero> por_cajero;
  std::vector<PropinaGrupoMesero> por_mesero;
  std::vector<PropinaGrupoMetodo> por_metodo_pago;
  std::vector<PropinaFacturaItem> facturas;
};

inline constexpr const char* kAdvertenciaRespaldoLocal =
    "Sin conexión estable con la nube. Se muestran únicamente las propinas de esta caja.";

// Every key present and in the record's order; every list [] when empty.
nlohmann::ordered_json aJson(const PropinaFacturaItem& f);
nlohmann::ordered_json aJson(const ReportePropinasPOS& r);
// The text the bridge sends for aJson(r), written straight from the report:
// the same bytes, keys sorted as its dump sorts them.
std::string textoJson(const ReportePropinasPOS& r);

// "efectivo" or "cash" in the trimmed, lower-cased name ("Cashea" counts).
bool esMetodoEfectivoPropina(std::string_view metodo);
// Refunds, credit notes and voids are not tipped sales.
bool esDocumentoExcluidoPropina(std::string_view tipo);
bool coincideUsuarioActivoPropina(std::string_view usuarioId, std::string_view cajero, std::string_view activoId,
                                  std::string_view activoNombre);

// Sets metodos_pago and the cash and digital shares of the tip.
void aplicarMetodosYCashSplit(PropinaFacturaItem& f);

// A method group as it is being summed: keyed by the lower-cased name.
struct AcumuladoMetodo {
  std::string clave;
  PropinaGrupoMetodo grupo;
};
void acumularMetodoFactura(std::vector<AcumuladoMetodo>& grupos, const PropinaFacturaItem& f);

ReportePropinasPOS construirReportePropinasPOS(std::string modo, std::string origen, std::string advertencia,
                                               std::string usuarioId, std::string usuarioNombre,
                                               std::vector<PropinaFacturaItem> facturas);

}  // namespace tarvo::closing
