/*
 * Builds the sales summary for the period after the last Z closing in two passes over the local
 * database. The order pass supplies discounts, credit and the sequence of documents; the payment
 * pass supplies the amounts per method and the refunds. Both feed one accumulator that writes
 * straight into the resulting detail and keeps sets of order ids, so a sale seen in both counts
 * once. Its final step derives the counts and the net sale from them, and therefore runs after
 * both passes.
 */
#include "closing/resumen/detalle_cierre_local.h"

#include <fmt/format.h>

#include <cmath>
#include <set>
#include <unordered_set>

#include "closing/metodos/canon_metodos.h"
#include "closing/resumen/sentencias_resumen.h"
#include "closing/resumen/tabla_cierres_caja.h"
#include "closing/turno/clausula_sede.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/texto/minusculas.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/metodos_pago/metodos_pago.h"

namespace tarvo::closing {

namespace {

constexpr std::string_view kInicioSinZ = "2000-01-01 00:00:00";
// Amounts up to this count as nothing, which absorbs rounding residue in sums of doubles: 0.003 is
// ignored, 0.01 is not.
constexpr double kCentavo = 0.004;

std::string conSede(std::string_view plantilla, const ClausulaSede& cl) {
  return fmt::format(fmt::runtime(plantilla), fmt::arg("sede", cl.condicion));
}

// A credit payment line: exactly these names, trimmed and lower-cased by
// Unicode rules ("CRÉDITO" too).
bool esLineaCredito(std::string_view tipo) {
  const std::string m = minusculasUnicode(recortarEspacios(tipo));
  return m == "crédito" || m == "credito" || m == "cuenta por cobrar";
}

class Acumulador {
 public:
  Acumulador(DetalleCierre& d, CanonMetodos& canon) : d_(d), canon_(canon) {}

  void listar(const std::string& metodo) {
    if (std::find(d_.metodos_ordenados.begin(), d_.metodos_ordenados.end(), metodo) == d_.metodos_ordenados.end())
      d_.metodos_ordenados.push_back(metodo);
    d_.ventas_por_metodo.try_emplace(metodo, 0.0);
    d_.por_metodo.try_emplace(metodo, 0.0);
  }

  // An order's rows come one after another: its document is looked up once.
  void documento(std::string_view id) {
    // Ids are cut to 12 bytes after trimming, so two that share those bytes count as one document.
    const std::string_view t = recortarEspacios(id).substr(0, 12);
    if (t.empty() || (!documentos_.empty() && documentos_.back() == t)) return;
    std::string doc(t);
    if (vistos_.insert(doc).second) documentos_.push_back(std::move(doc));
  }

  void pedido(const std::string& id, double total, double descuento, double pendiente, double pagadoCredito) {
    documento(id);
    if (total < 0) {
      devoluciones_.insert(id);
      return;
    }
    ventas_.insert(id);
    if (descuento > kCentavo) {
      d_.total_descuentos += descuento;
      ++d_.cantidad_descuentos;
    }
    // Only the debt that no credit line covers is added, since the payment pass adds the lines
    // themselves. With 30 pending and a credit line of 10, 20 goes in here and the 10 comes from
    // its payment.
    if (pendiente - pagadoCredito > kCentavo) {
      const double sinLinea = pendiente - pagadoCredito;
      d_.ventas_por_metodo["Crédito"] += sinLinea;
      d_.por_metodo["Crédito"] += sinLinea;
      d_.ventas_brutas += sinLinea;
    }
    // Debt and credit lines can describe the same money, so the larger is taken, not the sum: 30
    // pending with a line of 10 gives 30.
    const double credito = std::max(pendiente, pagadoCredito);
    if (credito > kCentavo) {
      d_.total_credito += credito;
      ++d_.cantidad_creditos;
    }
  }

  void pago(const std::string& pedidoId, const std::string& tipo, double monto, double total) {
    // A zero payment is dropped unless it belongs to a return, whose amount is then taken from the
    // order: payment 0 on a total of -25 refunds 25.
    if (std::abs(monto) < 0.001 && total >= 0) return;
    const std::string metodo = canon_(tipo);
    listar(canon_(metodo));
    documento(pedidoId);
    if (monto < 0 || total < 0) {
      devoluciones_.insert(pedidoId);
      const double importe = monto == 0 ? std::abs(total) : std::abs(monto);
      d_.total_reembolsos += importe;
      d_.reembolsos_por_metodo[metodo] += importe;
      // Only the net map falls by the refund: cash sales of 100 and a refund of 25 leave 100 in
      // ventas_por_metodo and 75 here.
      d_.por_metodo[metodo] -= importe;
      return;
    }
    if (pedidoId != ultimaVenta_) {
      ventas_.insert(pedidoId);
      ultimaVenta_ = pedidoId;
    }
    d_.ventas_brutas += monto;
    d_.ventas_por_metodo[metodo] += monto;
    d_.por_metodo[metodo] += monto;
  }

  void cerrar() {
    d_.cantidad_ventas = static_cast<int64_t>(ventas_.size());
    d_.cantidad_devoluciones = static_cast<int64_t>(devoluciones_.size());
    if (!documentos_.empty()) {
      // Documents first seen in the payment pass stand after those of the order pass, so the last
      // one need not be the latest by time.
      d_.primer_documento = documentos_.front();
      d_.ultimo_documento = documentos_.back();
    }
    d_.venta_neta = d_.ventas_brutas - d_.total_reembolsos;
  }

 private:
  DetalleCierre& d_;
  CanonMetodos& canon_;
  std::unordered_set<std::string> vistos_, ventas_, devoluciones_;
  std::vector<std::string> documentos_;
  std::string ultimaVenta_;  // the last id put in ventas_
};

// The order pass: rows come grouped by order, one per positive payment line
// that may be a credit line.
void leerPedidos(bd::Enlace& c, const ClausulaSede& cl, const std::vector<bd::Valor>& args, Acumulador& acc) {
  // The join repeats the order's own columns on each row, so they are taken from its first row and
  // only credit lines add up. Rows A 10, A 5, then B without a line: B's arrival hands over A with
  // 15, and the call after the loop hands over B.
  struct Pedido {
    std::string id;
    double total = 0, descuento = 0, pendiente = 0, pagadoCredito = 0;
    bool contar = false;
  } actual;
  bool hay = false;
  auto terminar = [&] {
    if (hay && actual.contar)
      acc.pedido(actual.id, actual.total, actual.descuento, actual.pendiente, actual.pagadoCredito);
  };
  // A failing orders read is silent: the summary then holds the payments.
  (void)c.consultar(conSede(sql::kPedidosResumen, cl), args, [&](const bd::Fila& f) {
    std::string id = f.texto(0);
    if (!hay || id != actual.id) {
      terminar();
      hay = true;
      actual = Pedido{std::move(id), f.real(1), f.real(2), f.real(4), 0,
                      !f.esNulo(1) && f.texto(3) != "sistema"};
    }
    if (!f.esNulo(5) && esLineaCredito(f.texto(5)) && f.real(6) > 0) actual.pagadoCredito += f.real(6);
  });
  terminar();
}

}  // namespace

BaseResumen leerBaseResumen(App& app) {
  BaseResumen b;
  if (auto cfg = GetConfig(app)) {
    const double t = cfg->tasa_bcv_nube + cfg->puntos_ajuste;
    b.tasa_bcv = t > 0 ? t : 1;
    b.sede_id = cfg->sede_id;
  }
  if (auto m = pos::ObtenerMetodosPago(app)) b.metodos = std::move(*m);
  return b;
}

ResumenCierre calcularDetalleCierre(bd::Enlace& c, const BaseResumen& base) {
  ResumenCierre r;
  DetalleCierre& d = r.detalle;
  d.tasa_bcv = base.tasa_bcv;
  CanonMetodos canon(base.metodos);
  Acumulador acc(d, canon);
  // Configured methods go first, so they keep their order and show zero when nothing was sold by
  // them.
  for (const auto& m : base.metodos) acc.listar(canon(m));
  acc.listar(canon("Crédito"));

  std::string inicio;
  (void)c.consultarFila(sql::kUltimoZ, {}, [&](const bd::Fila& f) { inicio = f.texto(0); });
  if (inicio.empty()) inicio = kInicioSinZ;
  // A failed count leaves -1 and gives report number 0; three stored Z reports give 4.
  int64_t zetas = -1;
  (void)c.consultarFila(sql::kContarZ, {}, [&](const bd::Fila& f) { zetas = f.entero(0); });
  d.numero_informe = zetas + 1;

  const ClausulaSede cl = clausulaSede(base.sede_id, "p");
  std::vector<bd::Valor> args = cl.args;
  args.emplace_back(inicio);
  leerPedidos(c, cl, args, acc);

  auto pagos = c.consultar(conSede(sql::kPagosResumen, cl), args, [&](const bd::Fila& f) {
    if (f.esNulo(1) || f.esNulo(2) || f.esNulo(3)) return;
    acc.pago(f.texto(0), f.texto(1), f.real(2), f.real(3));
  });
  acc.cerrar();
  if (!pagos) r.error = pagos.error().envolver("error leyendo los pagos del cierre");
  return r;
}

ResumenCierre calcularDetalleCierreLocal(App& app, bd::Enlace& c, const BaseResumen& base) {
  // The Z queries filter on tipo_reporte, a column an older table gains only here.
  asegurarTablaCierresCaja(app, c);
  return calcularDetalleCierre(c, base);
}

Resultado<DetalleCierre> ObtenerDetalleCierre(App& app) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  const BaseResumen base = leerBaseResumen(app);
  auto c = (*db)->prestar();
  if (!c) return fallo(c.error().envolver("error leyendo el resumen de cierre"));
  auto r = calcularDetalleCierreLocal(app, *c, base);
  if (r.error) return fallo(*r.error);
  return std::move(r.detalle);
}

// These sums are net of refunds, so a method with more refunds than sales comes out negative.
Resultado<std::map<std::string, double>> ObtenerCierreMulticuenta(App& app) {
  auto d = ObtenerDetalleCierre(app);
  if (!d) return fallo(d.error());
  return std::move(d->por_metodo);
}

Resultado<std::map<std::string, double>> ObtenerResumenVentasCierre(App& app) { return ObtenerCierreMulticuenta(app); }

}  // namespace tarvo::closing
