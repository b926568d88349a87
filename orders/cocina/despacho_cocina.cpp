/*
 * Sends a kitchen round or a cancellation along one of two routes, chosen after the settings and
 * stations are read. With stations, the lines are split into jobs walked one after another, each
 * going to a screen or to a printer, where the raw ticket stands in for a drawn one that fails.
 * Without stations, a single ticket carries the whole set to one printer. A failure doesn't stop
 * the other jobs: the latest is kept and returned at the end, while a printer that doesn't answer
 * gets no further copies.
 */
#include "orders/cocina/despacho_cocina.h"

#include <algorithm>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "orders/cancelaciones/despacho_cancelacion.h"
#include "orders/cocina/recorrido_despacho.h"
#include "printing/comandas/comanda_escpos.h"
#include "printing/comandas/comanda_gdi.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo::orders {

namespace {

// A NULL mark counts as not yet printed, the same as 0.
constexpr std::string_view kSinImprimir =
    "SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = ? AND (impreso_cocina = 0 OR impreso_cocina IS NULL)";
constexpr std::string_view kLineasPedido = "SELECT COUNT(*) FROM Detalles_Pedido WHERE pedido_id = ?";

// An unnumbered send of an order whose lines all went out before is a
// reprint. A failed read keeps the code as it came.
int64_t rondaFinal(App& app, const std::string& pedidoId, int64_t ronda) {
  // Only an unnumbered send is looked up; a numbered round or an explicit reprint keeps its code
  // without touching the database.
  if (ronda != 0 || pedidoId.empty()) return ronda;
  int64_t sinImprimir = -1, total = 0;
  auto contar = [&](std::string_view sql, int64_t& n) {
    return app.db()->consultarFila(sql, {pedidoId}, [&](const bd::Fila& f) { n = f.entero(0); });
  };
  // Zero unprinted lines is not enough to call it a reprint, as an order with no stored lines
  // gives zero too. The second count tells them apart: 4 lines all printed gives kReimpresion,
  // while 0 lines keeps 0.
  if (auto r = contar(kSinImprimir, sinImprimir); !r || !*r || sinImprimir != 0) return ronda;
  if (auto r = contar(kLineasPedido, total); !r || !*r) return ronda;
  return total > 0 ? kReimpresion : ronda;
}

// A positive count asked for goes before the station's own: 2 asked of a station set to 3 starts
// from 2, and 0 asked falls back to the station's number together with the general kitchen count.
// Either way copiasGuardadas has the last word.
int copiasTrabajo(int copias, const EstacionImpresion& e, const PrinterConfig& pc) {
  return static_cast<int>(copiasGuardadas(copias > 0 ? copias : copiasGuardadas(e.Copias, pc.copias_cocina)));
}


// The route without stations. The receipt printer's type chooses between raw and drawn, and here
// neither is retried nor covered by the other, unlike the station jobs.
Resultado<void> imprimirTicketDespacho(App& app, const LecturaDespacho& l, const std::string& pedidoId,
                                       const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                       int64_t ronda, const std::string& mesero, int copias) {
  const std::string impresora = impresoraDespacho(l);
  if (impresora.empty()) return fallo(kSinImpresoraDespacho);
  const int n = static_cast<int>(copiasGuardadas(copias >= 1 ? copias : l.pc.copias_cocina));
  const EstacionImpresion despacho = estacionDespacho(l.pc);
  Resultado<void> resultado;
  for (int c = 0; c < n; ++c) {
    // No pause before the first copy. When the program is stopping the remaining copies are
    // dropped, and `resultado` keeps what the earlier ones left in it.
    if (c > 0 && !pausaDespacho(app, std::chrono::milliseconds(200))) break;
    const int64_t codigo = codigoCopia(ronda, c);
    auto r = l.pc.tipo_impresora_recibo == "escpos"
                 ? imprimirComandaEstacionRaw(app, impresora, pedidoId, lineas, codigo, l.cfg, l.pc, despacho, {},
                                              mesa, mesero, {})
                 : ImprimirComandaGDI(app, impresora, l.cfg, l.pc, pedidoId, lineas, mesa, mesero, codigo);
    const bool muda = sinRespuesta(r);  // the next copy would wait as long
    if (!r) resultado = std::move(r);
    if (muda) break;
  }
  return resultado;
}

}  // namespace

// The first copy carries the round's own code, and later ones a negative code that still tells the
// round: copies of round 1 print -3, of round 3 print -5. The shift by 2 keeps them clear of -1,
// the reprint, and -2, a copy of an unnumbered send. A code already negative is left alone, so all
// copies of a reprint print -1.
int64_t codigoCopia(int64_t ronda, int copia) {
  if (copia == 0 || ronda < 0) return ronda;
  return ronda > 0 ? -(ronda + 2) : -2;
}

// The screens receive the station's items together with the whole round, while a printer gets its
// own items and, apart from them, those of other stations.
Resultado<void> imprimirComandaCocina(App& app, const std::string& pedidoId, const std::vector<pos::ItemCarrito>& lineas,
                                      const std::string& mesa, const std::string& mesero,
                                      const OpcionesComanda& opciones) {
  if (lineas.empty()) return {};
  const int copias = opciones.copias;
  const bool sinPantallas = opciones.sinPantallas;
  // Checked before any read or print, so a refused count leaves no half-printed round.
  if (auto v = validarCopias(copias); !v) return v;
  // Settled once, before the jobs are split, so all stations print the same code and the screen
  // test below sees a reprint as -1 and not as 0.
  const int64_t ronda = rondaFinal(app, pedidoId, opciones.ronda);
  const LecturaDespacho l = leerDespacho(app);
  // An empty list also comes from a failed read of the stations, so the round still goes out as
  // one ticket.
  if (l.estaciones.empty()) return imprimirTicketDespacho(app, l, pedidoId, lineas, mesa, ronda, mesero, copias);

  Resultado<void> resultado;
  recorrerTrabajos(app, l, prepararTrabajosComanda(app, lineas, l.estaciones),
                   [&](const TrabajoComanda& t, const std::string& impresora, const std::string& etiqueta) {
                     // A copy, because the label may add the sub-area to the station's name and
                     // the job itself is const.
                     EstacionImpresion conEtiqueta = t.Estacion;
                     conEtiqueta.Nombre = etiqueta;
                     if (esEstacionPantalla(t.Estacion, impresora)) {
                       // An unnumbered send that is no reprint stays off the screens: numbered
                       // rounds and reprints go, 0 doesn't.
                       if (!sinPantallas && ronda != 0)
                         lanzarEnvioPantalla(app, pedidoId, t.Items, lineas, mesa, mesero, std::move(conEtiqueta),
                                             false, "");
                       // A screen job never marks its output as silent, since its sending ends in
                       // the background.
                       return false;
                     }
                     const int n = copiasTrabajo(copias, t.Estacion, l.pc);
                     for (int c = 0; c < n; ++c) {
                       // Only the copies of this job end here; the walk makes its own check before
                       // the next job.
                       if (c > 0 && !pausaDespacho(app, std::chrono::milliseconds(500))) break;
                       const int64_t codigo = codigoCopia(ronda, c);
                       // Each copy gets the whole cycle of drawn attempts and raw cover, so a
                       // second copy may come out raw after a drawn first one.
                       auto r = imprimirConRespaldo(
                           app, soloEscPos(t.Estacion, l.pc),
                           [&] {
                             return ImprimirComandaEstacionGDI(app, impresora, l.cfg, l.pc, etiqueta,
                                                               t.Estacion.TamanoFuente, pedidoId, t.Items, t.ItemsOtros,
                                                               mesa, mesero, codigo, t.OtrasEstaciones);
                           },
                           [&] {
                             return imprimirComandaEstacionRaw(app, impresora, pedidoId, t.Items, codigo, l.cfg, l.pc,
                                                               conEtiqueta, t.ItemsOtros, mesa, mesero,
                                                               t.OtrasEstaciones);
                           });
                       const bool muda = sinRespuesta(r);  // the next copy would wait as long
                       // A later success doesn't clear it: if the first station fails and the
                       // second prints, the caller still gets the first one's failure.
                       if (!r) resultado = std::move(r);
                       // True tells recorrerTrabajos to skip the later jobs of this same printer.
                       if (muda) return true;
                     }
                     return false;
                   });
  return resultado;
}

// Follows the same two routes as a round, but with one print per job, so neither the copy settings
// nor a round code come into it. This is also the default of the slot in DespachoCancelacion, so
// its signature has to stay in step with that one.
Resultado<void> imprimirComandaCancelacionInterna(App& app, const std::string& pedidoId,
                                                  const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                                  bool desdeMesero, const std::string& mesero) {
  if (lineas.empty()) return {};
  const LecturaDespacho l = leerDespacho(app);
  // A single attempt on this route: its result goes straight back to the caller.
  if (l.estaciones.empty()) {
    const std::string impresora = impresoraDespacho(l);
    if (impresora.empty()) return fallo(kSinImpresoraDespacho);
    if (l.pc.tipo_impresora_recibo == "escpos")
      return imprimirComandaCancelacionEstacionRaw(app, impresora, pedidoId, lineas, l.cfg, l.pc,
                                                   estacionDespacho(l.pc), mesa, mesero, {});
    return ImprimirComandaCancelacionGDI(app, impresora, l.cfg, l.pc, pedidoId, lineas, mesa, mesero);
  }

  Resultado<void> resultado;
  recorrerTrabajos(app, l, prepararTrabajosComanda(app, lineas, l.estaciones),
                   [&](const TrabajoComanda& t, const std::string& impresora, const std::string& etiqueta) {
                     EstacionImpresion conEtiqueta = t.Estacion;
                     conEtiqueta.Nombre = etiqueta;
                     if (esEstacionPantalla(t.Estacion, impresora)) {
                       // The screen gets the station's cancelled items, the full cancelled set,
                       // and a flag that tells a cancellation from a round.
                       if (!desdeMesero)
                         lanzarEnvioPantalla(app, pedidoId, t.Items, lineas, mesa, mesero, std::move(conEtiqueta),
                                             true, "Cancelado en caja POS");
                       return false;
                     }
                     // Both callbacks print the same items; which of them runs, and how often, is
                     // decided by imprimirConRespaldo.
                     auto r = imprimirConRespaldo(
                         app, soloEscPos(t.Estacion, l.pc),
                         [&] {
                           return ImprimirComandaCancelacionEstacionGDI(app, impresora, l.cfg, l.pc, etiqueta,
                                                                        t.Estacion.TamanoFuente, pedidoId, t.Items,
                                                                        mesa, mesero, t.OtrasEstaciones);
                         },
                         [&] {
                           return imprimirComandaCancelacionEstacionRaw(app, impresora, pedidoId, t.Items, l.cfg,
                                                                        l.pc, conEtiqueta, mesa, mesero,
                                                                        t.OtrasEstaciones);
                         });
                     const bool muda = sinRespuesta(r);
                     // Kept even when the printer is silent, so the caller learns of the failure
                     // although the walk goes on with other printers.
                     if (!r) resultado = std::move(r);
                     return muda;
                   });
  return resultado;
}

// One slot per App: a replaced `imprimir` stays in place for later calls on that App.
ImpresionComanda& impresionComanda(App& app) { return app.estado<ImpresionComanda>(); }

// Leaves the options at their defaults, so the round is unnumbered and may turn into a reprint in
// rondaFinal. These wrappers call the dispatch directly and not through the ImpresionComanda slot.
Resultado<void> ImprimirComandaRaw(App& app, const std::string& pedidoId, const std::vector<pos::ItemCarrito>& lineas,
                                   const std::string& mesa, const std::string& mesero) {
  return imprimirComandaCocina(app, pedidoId, lineas, mesa, mesero);
}

// Passing 0 here is the same as the unnumbered call above, reprint detection included.
Resultado<void> ImprimirComandaRawRonda(App& app, const std::string& pedidoId,
                                        const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                        const std::string& mesero, int64_t ronda) {
  return imprimirComandaCocina(app, pedidoId, lineas, mesa, mesero, {.ronda = ronda});
}

// A count of 0 or less leaves each station its own number, provided validarCopias lets it through.
Resultado<void> ImprimirComandaRawRondaCopias(App& app, const std::string& pedidoId,
                                              const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                              const std::string& mesero, int64_t ronda, int copias) {
  return imprimirComandaCocina(app, pedidoId, lineas, mesa, mesero, {.ronda = ronda, .copias = copias});
}

// Passes false for `desdeMesero`, so the kitchen screens are told as well.
Resultado<void> ImprimirComandaCancelacion(App& app, const std::string& pedidoId,
                                           const std::vector<pos::ItemCarrito>& lineas, const std::string& mesa,
                                           const std::string& mesero) {
  return imprimirComandaCancelacionInterna(app, pedidoId, lineas, mesa, false, mesero);
}

}  // namespace tarvo::orders
