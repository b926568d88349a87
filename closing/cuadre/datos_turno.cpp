/*
 * Builds a shift's figures from the database and renders them as JSON. The shift's payments are
 * read first and fed to Figuras, which adds each to its method's total and list; the credit sales
 * follow, because they may need the credit amounts gathered from the payments. A dated request
 * takes its bounds from obtenerRangoTurno, an undated one starts at the last Z. The resulting
 * lists go out either as a JSON tree through aJson or as finished text through textoJson, and the
 * two must agree on their keys.
 */
#include "closing/cuadre/datos_turno.h"

#include <fmt/format.h>

#include <cmath>
#include <unordered_map>

#include "closing/cuadre/sentencias_turno.h"
#include "closing/metodos/canon_metodos.h"
#include "closing/resumen/detalle_cierre_local.h"
#include "closing/resumen/sentencias_resumen.h"
#include "closing/resumen/tabla_cierres_caja.h"
#include "closing/turno/clausula_sede.h"
#include "closing/turno/fecha_negocio.h"
#include "core/base_datos/pool.h"
#include "platform/puente/escritor_json.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"

namespace tarvo::closing {

namespace {

// Compared for equality with what the canon returns and used as the key of the credit list, so its
// spelling must match the canon's to the byte.
constexpr std::string_view kMetodoCredito = "Crédito";
constexpr std::string_view kInicioSinZTurno = "2000-01-01 00:00:00";

// Pastes only SQL fragments into the template; the branch values and dates travel as bound
// arguments. fmt ignores a named argument the template does not use, so one call serves all the
// templates.
std::string sentenciaTurno(std::string_view plantilla, std::string_view forma, const ClausulaSede& cl,
                      std::string_view tiempo) {
  return fmt::format(fmt::runtime(plantilla), fmt::arg("forma", forma), fmt::arg("sede", cl.condicion),
                     fmt::arg("tiempo", tiempo));
}

// Trims the name, so "  Ana " gives "Ana"; a blank one gives "Cliente General".
std::string clienteTurno(std::string_view nombre) {
  const std::string_view t = recortarEspacios(nombre);
  return t.empty() ? std::string("Cliente General") : std::string(t);
}

struct FilaPagoTurno {
  std::string pagoId, pedidoId, cliente, tipo;
  double monto = 0, total = 0;
  std::string referencia, alias, comprobante;
  bool verificado = false;
  // The older query fills only the first six fields, and this default then keeps esAbono false.
  std::string origen = "venta_local";
};

// Accumulates into a DatosTurno it only refers to, so that object and the canon must outlive it.
// All calls to pago come before the first to credito, which reads the credit sums pago leaves
// behind.
class Figuras {
 public:
  Figuras(DatosTurno& d, CanonMetodos& canon) : d_(d), canon_(canon) {}

  void pago(const FilaPagoTurno& f) {
    // A zero payment is noise unless the sale's total is negative: then it is a refund whose
    // amount was not recorded, and it goes on.
    if (std::abs(f.monto) < 0.001 && f.total >= 0) return;
    const std::string& metodo = canon_(f.tipo);
    // Credit is not money received, so it reaches no total here; it is only summed by sale for
    // credito to use. Two credit lines of 10 and 5 on one sale leave 15.
    if (metodo == kMetodoCredito) {
      if (f.monto > 0.001) creditoPagado_[f.pedidoId] += f.monto;
      return;
    }
    double monto = f.monto;
    // A refund shows as a negative total or a negative amount, and counts as negative whichever
    // sign was stored. Amount 10 on a total of -25 gives -10; amount 0 on the same total falls
    // back to it and gives -25.
    if (f.total < 0 || f.monto < 0) monto = -(std::abs(f.monto) < 0.001 ? std::abs(f.total) : std::abs(f.monto));
    // Total and list grow together, here and in credito, so a method's total is the sum of its
    // records' ventaMonto.
    d_.totales[metodo] += monto;
    d_.listas[metodo].push_back(RegistroTurno{.pagoId = f.pagoId,
                                              .cliente = clienteTurno(f.cliente),
                                              .ventaMonto = monto,
                                              .numeroDocumento = f.pedidoId,
                                              .referencia = f.referencia,
                                              .cuentaReceptoraAlias = f.alias,
                                              .comprobanteUrl = f.comprobante,
                                              .verificado = f.verificado,
                                              .esMontoManual = f.pagoId.starts_with("man_"),
                                              .esAbono = f.origen == "abono_local",
                                              .esReembolso = monto < 0});
  }

  // A receivable row, whatever its state, says what is owed; without one the
  // credit lines paid at checkout do.
  void credito(const std::string& pedidoId, std::string_view cliente, int64_t cuentas, double pendiente) {
    // With at least one receivable row the pending amount rules, even at zero: a sale of 15 on
    // credit, since paid off, adds nothing although its credit lines sum to 15.
    double monto = pendiente;
    if (cuentas == 0) {
      const auto it = creditoPagado_.find(pedidoId);
      monto = it == creditoPagado_.end() ? 0 : it->second;
    }
    // Drops settled sales and remainders below half a cent left by floating-point sums; 0.01 still
    // counts.
    if (monto <= 0.004) return;
    const std::string metodo(kMetodoCredito);
    d_.totales[metodo] += monto;
    d_.listas[metodo].push_back(
        RegistroTurno{.cliente = clienteTurno(cliente), .ventaMonto = monto, .numeroDocumento = pedidoId, .esPago = false});
  }

 private:
  DatosTurno& d_;
  CanonMetodos& canon_;
  std::unordered_map<std::string, double> creditoPagado_;
};

std::vector<bd::Valor> argumentosTurno(const ClausulaSede& cl, const std::string& desde, const std::string& hasta,
                                  bool porTurno) {
  // Follows the order of the placeholders: branch values, start, and the end only for a dated
  // shift, whose time condition has two bounds. It must change together with the kTiempo
  // fragments.
  std::vector<bd::Valor> a = cl.args;
  a.emplace_back(desde);
  if (porTurno) a.emplace_back(hasta);
  return a;
}

void leerPagosTurno(bd::Enlace& c, const ClausulaSede& cl, const std::vector<bd::Valor>& args, bool porTurno,
               Figuras& fig) {
  const auto tiempo = porTurno ? sql::kTiempoPagoTurno : sql::kTiempoPagoDesde;
  auto r = c.consultar(sentenciaTurno(sql::kPagosTurno, porTurno ? sql::kFormaPagosTurno : sql::kFormaPagosDesde, cl, tiempo),
                       args, [&](const bd::Fila& f) {
                         // Columns 3, 4 and 5 are the method, the amount and the sale's total;
                         // without any of them the row cannot be classified and is skipped.
                         if (f.esNulo(3) || f.esNulo(4) || f.esNulo(5)) return;
                         fig.pago(FilaPagoTurno{f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.real(4), f.real(5),
                                           f.texto(6), f.texto(7), f.texto(8), f.logico(9), f.texto(10)});
                       });
  // Success ends here even with no rows; only a failed statement leads to the older form.
  if (r) return;
  // An older database: its payments are all the sale's own, unverified.
  (void)c.consultar(
      sentenciaTurno(sql::kPagosTurnoAntiguo, porTurno ? sql::kFormaAntiguaTurno : sql::kFormaAntiguaDesde, cl, tiempo),
      args, [&](const bd::Fila& f) {
        if (f.esNulo(3) || f.esNulo(4) || f.esNulo(5)) return;
        fig.pago(FilaPagoTurno{f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.real(4), f.real(5)});
      });
}

}  // namespace

DatosTurno consultarDatosTurnoSQLite(bd::Enlace& c, const BaseResumen& base, const std::string& desde,
                                     const std::string& hasta, bool porTurno) {
  DatosTurno d;
  CanonMetodos canon(base.metodos);
  Figuras fig(d, canon);
  const ClausulaSede cl = clausulaSede(base.sede_id, "p");
  const auto args = argumentosTurno(cl, desde, hasta, porTurno);
  // Has to run before the credit query below, or credit sales without a receivable row would find
  // no sum and vanish.
  leerPagosTurno(c, cl, args, porTurno, fig);
  (void)c.consultar(sentenciaTurno(sql::kCreditoTurno, porTurno ? sql::kFormaCreditoTurno : "", cl,
                              porTurno ? sql::kTiempoPedidoTurno : sql::kTiempoPedidoDesde),
                    args, [&](const bd::Fila& f) { fig.credito(f.texto(0), f.texto(1), f.entero(2), f.real(3)); });
  return d;
}

nlohmann::ordered_json aJson(const ListasTurno& listas) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [metodo, registros] : listas) {
    // Taken anew for each method: ordered_json stores its members in a vector, so adding the next
    // key may move the earlier lists.
    nlohmann::ordered_json& lista = j[metodo] = nlohmann::ordered_json::array();
    for (const RegistroTurno& r : registros) {
      // Credit sales carry no payment, so the payment keys are left out rather than sent empty.
      if (!r.esPago) {
        lista.push_back({{"cliente", r.cliente}, {"ventaMonto", r.ventaMonto}, {"numeroDocumento", r.numeroDocumento}});
        continue;
      }
      lista.push_back({{"pagoId", r.pagoId},
                       {"cliente", r.cliente},
                       {"ventaMonto", r.ventaMonto},
                       {"numeroDocumento", r.numeroDocumento},
                       {"referencia", r.referencia},
                       {"cuentaReceptoraAlias", r.cuentaReceptoraAlias},
                       {"comprobanteUrl", r.comprobanteUrl},
                       {"verificado", r.verificado},
                       {"esMontoManual", r.esMontoManual},
                       {"esAbono", r.esAbono},
                       {"esReembolso", r.esReembolso}});
    }
  }
  return j;
}

// Writes the keys by hand in byte order, which is why the payment-only ones come in separate
// groups: numeroDocumento, common to both kinds, falls between esReembolso and pagoId. A key added
// to aJson must be added here too, at its sorted place, or the two outputs part.
std::string textoJson(const ListasTurno& listas) {
  std::string s;
  puente::EscritorJson w(s);
  w.abrirObjeto();
  // A std::map's order is the dump's: keys by their bytes.
  for (const auto& [metodo, registros] : listas) {
    w.clave(metodo);
    w.abrirLista();
    for (const RegistroTurno& r : registros) {
      w.abrirObjeto();
      w.campoTexto("cliente", r.cliente);
      if (r.esPago) {
        w.campoTexto("comprobanteUrl", r.comprobanteUrl);
        w.campoTexto("cuentaReceptoraAlias", r.cuentaReceptoraAlias);
        w.campoLogico("esAbono", r.esAbono);
        w.campoLogico("esMontoManual", r.esMontoManual);
        w.campoLogico("esReembolso", r.esReembolso);
      }
      w.campoTexto("numeroDocumento", r.numeroDocumento);
      if (r.esPago) {
        w.campoTexto("pagoId", r.pagoId);
        w.campoTexto("referencia", r.referencia);
      }
      w.campoNumero("ventaMonto", r.ventaMonto);
      if (r.esPago) {
        w.campoLogico("verificado", r.verificado);
      }
      w.cerrarObjeto();
    }
    w.cerrarLista();
  }
  w.cerrarObjeto();
  return s;
}

namespace {

// Resolves the window first, so a bad date fails before the database is touched. The settings are
// read before borrowing a connection, so this function holds none while leerBaseResumen runs.
Resultado<DatosTurno> datosDeFecha(App& app, const std::string& fecha) {
  auto rango = obtenerRangoTurno(app, fecha);
  if (!rango) return fallo(rango.error());
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  const BaseResumen base = leerBaseResumen(app);
  auto c = (*db)->prestar();
  if (!c) return fallo(c.error().envolver("error leyendo las cifras del turno"));
  return consultarDatosTurnoSQLite(*c, base, rango->desde, rango->hasta, true);
}

}  // namespace

Resultado<std::map<std::string, double>> ObtenerCierreMulticuentaPorFecha(App& app, const std::string& fecha) {
  // A blank date, spaces included, is no error: it means the period since the last Z.
  if (recortarEspacios(fecha).empty()) return ObtenerCierreMulticuenta(app);
  auto d = datosDeFecha(app, fecha);
  if (!d) return fallo(d.error());
  return std::move(d->totales);
}

namespace {

Resultado<ListasTurno> listasDesdeZ(App& app) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  const BaseResumen base = leerBaseResumen(app);
  auto c = (*db)->prestar();
  if (!c) return fallo(c.error().envolver("error leyendo las cifras del turno"));
  asegurarTablaCierresCaja(app, *c);
  // Stays empty when there is no Z yet or the read fails; the start then falls back to 2000-01-01,
  // so every payment after that date is counted.
  std::string inicio;
  (void)c->consultarFila(sql::kUltimoZ, {}, [&](const bd::Fila& f) { inicio = f.texto(0); });
  if (inicio.empty()) inicio = kInicioSinZTurno;
  // The end is passed empty because argumentosTurno does not bind it when porTurno is false.
  return std::move(consultarDatosTurnoSQLite(*c, base, inicio, "", false).listas);
}

Resultado<ListasTurno> listasDeFecha(App& app, const std::string& fecha) {
  if (recortarEspacios(fecha).empty()) return listasDesdeZ(app);
  auto d = datosDeFecha(app, fecha);
  if (!d) return fallo(d.error());
  return std::move(d->listas);
}

// Shared by the tree and text forms: an error passes through without calling the writer, and the
// result type follows from what the writer returns.
template <class F>
auto comoRespuesta(Resultado<ListasTurno> l, F escribir) -> Resultado<decltype(escribir(*l))> {
  if (!l) return fallo(l.error());
  return escribir(*l);
}

puente::TextoJson comoTexto(const ListasTurno& l) { return {textoJson(l)}; }

}  // namespace

Resultado<nlohmann::ordered_json> ObtenerClientesTurnoPorFecha(App& app, const std::string& fecha) {
  return comoRespuesta(listasDeFecha(app, fecha), [](const ListasTurno& l) { return aJson(l); });
}

Resultado<nlohmann::ordered_json> ObtenerClientesTurno(App& app) {
  return comoRespuesta(listasDesdeZ(app), [](const ListasTurno& l) { return aJson(l); });
}

Resultado<puente::TextoJson> ObtenerClientesTurnoPorFechaTexto(App& app, const std::string& fecha) {
  return comoRespuesta(listasDeFecha(app, fecha), comoTexto);
}

Resultado<puente::TextoJson> ObtenerClientesTurnoTexto(App& app) { return comoRespuesta(listasDesdeZ(app), comoTexto); }

}  // namespace tarvo::closing
