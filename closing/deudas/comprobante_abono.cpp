/*
 * Turns one debt payment into a receipt with a single line, priced at the amount applied, and
 * hands it to the POS service's raw receipt printing. The old and new balances and the reference
 * travel as text in that line's comment. Nothing here reads or changes the debt: the figures are
 * printed as passed in, so the caller must have worked them out first.
 */
#include "closing/deudas/comprobante_abono.h"

#include <fmt/format.h>

#include "closing/deudas/reglas_deudas.h"
#include "core/configuracion/config_local.h"
#include "core/texto/minusculas.h"
#include "printing/configuracion/printer_config.h"
#include "pos/servicios_pos.h"

namespace tarvo::closing::deudas {

Resultado<void> ImprimirComprobanteAbono(App& app, std::string documento, std::string nombre, std::string cedula,
                                         std::string telefono, std::string cajero, double saldoAnterior,
                                         double aplicado, double nuevoSaldo, double vuelto, std::string metodo,
                                         std::string referencia, double tasa) {
  // A settings read that fails leaves defaults instead of ending the receipt, so a printer named
  // in the other settings can still pass the check below.
  const ConfigLocal cfg = GetConfig(app).value_or(ConfigLocal{});
  const PrinterConfig impresoras = GetPrinterConfig(app).value_or(PrinterConfig{});
  if (impresoras.impresora_recibo.empty() && cfg.impresora_recibo.empty() && impresoras.impresora_cocina.empty())
    return fallo("no hay impresora configurada", TipoError::Validacion);

  const std::string mayusculas = mayusculasUnicode(documento);
  // A remainder up to kSaldoMinimo counts as paid, so a sliver left by double arithmetic does not
  // turn a full payment into an "ABONO".
  const std::string titulo = nuevoSaldo <= kSaldoMinimo ? fmt::format("PAGO TOTAL DOC #{}", mayusculas)
                                                        : fmt::format("ABONO DOC #{}", mayusculas);
  std::string nota = fmt::format("Deuda Ant: ${:.2f} | Saldo Rest: ${:.2f}", saldoAnterior, nuevoSaldo);
  if (!referencia.empty()) nota += fmt::format(" | Ref: {}", referencia);

  pos::ItemCarrito linea;
  linea.producto_id = "abono-credito";
  linea.nombre = titulo;
  linea.cantidad = 1;
  linea.precio_unitario = aplicado;
  linea.comentario = std::move(nota);
  pos::Pago pago;
  pago.tipo_pago = std::move(metodo);
  // The payment carries what was handed over, the total only what was applied: 20 given against a
  // debt of 18 has aplicado 18 and vuelto 2, so monto is 20 and total 18.
  pago.monto = aplicado + vuelto;
  return pos::serviciosPos(app).ImprimirReciboRaw(app,
                           pos::Recibo{.pedido_id = std::move(documento),
                                       .lineas = {std::move(linea)},
                                       .total = aplicado,
                                       .cliente = std::move(nombre),
                                       .documento = std::move(cedula),
                                       .telefono = std::move(telefono),
                                       .mesero = "",
                                       .cajero = std::move(cajero),
                                       .tasa = tasa,
                                       .propina = 0,
                                       .pagos = {std::move(pago)},
                                       .comprobante = "COMPROBANTE DE ABONO"},
                           cfg);
}

}  // namespace tarvo::closing::deudas
