/*
 * Turns a refund request into the credit note's number, rate and cloud document. The lines are
 * read with the quantities to give back, and documentoReembolso flips their sign beside an invoice
 * header and a single payment. It computes no invoice total: that arrives ready in NotaCredito, so
 * the lines passed in must be the ones it was summed from.
 */
#include "pos/reembolsos/reembolso.h"

#include "core/texto/utf8.h"
#include "platform/puente/lector_json.h"

namespace tarvo::pos {

namespace {

using puente::Json;

Resultado<LineaReembolso> leerLineaReembolso(const Json& j) {
  LineaReembolso l;
  puente::LectorJson lector(j);
  lector.texto("producto_id", l.producto_id);
  lector.texto("nombre", l.nombre);
  lector.numero("cantidadDevolver", l.cantidadDevolver);
  lector.numero("precio_unitario", l.precio_unitario);
  // The reader holds on to its error, so one check after the last field covers the four reads.
  if (lector.error()) return fallo(*lector.error());
  return l;
}

}  // namespace

Resultado<std::vector<LineaReembolso>> leerLineasReembolso(const std::string& texto) {
  // With exceptions turned off, bad text comes back as a discarded value and becomes a validation
  // error.
  Json j = Json::parse(texto, nullptr, false);
  if (j.is_discarded()) return fallo("las líneas a devolver no son JSON válido", TipoError::Validacion);
  return puente::leerLista<LineaReembolso>(j, "línea", leerLineaReembolso);
}

// "NC-" takes 3 of the 20 bytes, so a 36-character UUID gives its first 17. The number is a label;
// the note's identity is its own id.
std::string numeroNotaCredito(const std::string& ventaId) { return cortarUtf8("NC-" + ventaId, 20); }

// For example, a stored 36.5 is kept; a stored 0 with settings adding up to 40 gives 40; 0 and 0
// give 1.
double tasaDeReembolso(double guardada, double sumaAjustes) {
  if (guardada > 1) return guardada;
  return sumaAjustes > 1 ? sumaAjustes : 1;
}

nlohmann::json documentoReembolso(const NotaCredito& n, const std::vector<LineaReembolso>& lineas) {
  Json detalles = Json::array();
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    // The position keeps the ids apart when the same product is refunded on two lines.
    detalles.push_back({{"id_pos", n.id + "-" + l.producto_id + "-" + std::to_string(i)},
                        {"producto_id", l.producto_id},
                        {"producto_id_pos", l.producto_id},
                        {"cantidad", -l.cantidadDevolver},
                        {"precio_unitario", l.precio_unitario},
                        {"total", -(l.cantidadDevolver * l.precio_unitario)},
                        {"descuento", 0}});
  }
  // n.total is already negative and goes in unchanged, unlike the lines: 2 units at 3.50 become a
  // quantity of -2 and a total of -7.
  return {{"factura",
           {{"id_pos", n.id},
            {"numero_documento", numeroNotaCredito(n.ventaId)},
            {"tipo_documento", "REEMBOLSO"},
            {"fecha_venta", n.fecha},
            {"total", n.total},
            {"descuento", 0},
            {"tasa_bcv", n.tasa_bcv},
            {"cajero_nombre", n.cajero_nombre},
            {"mesero_nombre", n.mesero_nombre},
            {"sede_id", n.sede_id},
            {"cliente_id", n.cliente_id},
            {"cliente_nombre", n.cliente_nombre}}},
          {"detalles", std::move(detalles)},
          {"pagos", Json::array({{{"id_pos", n.pagoId}, {"tipo_pago", n.metodo}, {"monto", n.total}}})}};
}

}  // namespace tarvo::pos
