/*
 * Builds the kitchen and cancellation tickets as one string of printer commands and encoded text,
 * and sends it to the App's spooler. The two imprimir functions gather the input and read the
 * clock; the two ticket functions take that time as an argument and lay out what prepararComanda
 * returns. Printer modes carry over from one line to the next, so a block that centres or
 * emboldens has to switch back before the next one starts. ImprimirRaw gets the whole ticket in
 * one call.
 */
#include "printing/comandas/comanda_escpos.h"

#include <fmt/format.h>

#include "core/texto/minusculas.h"
#include "core/zona_horaria/reloj.h"
#include "core/zona_horaria/zona_empresa.h"
#include "printing/cola_app.h"
#include "printing/comandas/apertura.h"
#include "printing/escpos/codificacion.h"
#include "printing/escpos/comandos.h"
#include "printing/escpos/imprimir_raw.h"
#include "printing/escpos/qr.h"

namespace tarvo {

namespace {

constexpr std::string_view kSeparador = "--------------------------------\n";

// Uses the offset in force at that very instant, so a zone whose offset changes over the year gets
// the one that applies. With an offset of −4 hours, 00:30 UTC prints as 08:30 PM of the day
// before.
std::string horaEmpresa(const ConfigLocal& cfg, date::sys_seconds ahora) {
  const ZonaEmpresa zona = loadEmpresaLocation(cfg.zona_horaria);
  return fechaHoraComanda(aTm(date::local_seconds{ahora.time_since_epoch() + zona.offsetEn(ahora)}));
}

// Encoded text.
void cod(std::string& b, std::string_view texto) { b += encodeESCPOS(texto); }

// The name is printed in a size of its own, so `banda` is sent again after kModoNormal to bring
// the following lines back to the station's size. The limit of 16 counts bytes: in UTF-8 an
// accented letter takes two. Without a table name the separator is left out too.
void bloqueMesa(std::string& b, const Comanda& c, std::string_view banda) {
  if (c.mesa.empty()) return;
  b += escpos::kCentrar;
  // Large print only while the name fits.
  b += c.mesa.size() < 16 ? escpos::kNombreMesaGrande : escpos::kModoNormal;
  cod(b, mayusculasUnicode(c.mesa) + "\n");
  b += escpos::kModoNormal;
  b += banda;
  b += escpos::kIzquierda;
  b += kSeparador;
}

void bloqueOtras(std::string& b, const Comanda& c) {
  b += escpos::kCentrar;
  b += escpos::kNegritaActiva;
  for (const auto& o : c.otras) cod(b, fmt::format("*** LLEVA PRODUCTO DE {} ***\n", o));
  b += escpos::kNegritaInactiva;
  b += escpos::kIzquierda;
  b += kSeparador;
}

void notas(std::string& b, const LineaComanda& l, std::string_view sangria) {
  for (const auto& n : l.notas) cod(b, fmt::format("{}>> {}\n", sangria, n));
}

}  // namespace

std::string ticketComandaEscPos(const EntradaComanda& e, const ConfigLocal& cfg, const PrinterConfig& pc,
                                const EstacionImpresion& estacion, date::sys_seconds ahora,
                                const std::optional<std::string>& apertura) {
  const Comanda c = prepararComanda(e);
  const auto banda = escpos::bandaTamano(escalaComanda(estacion.TamanoFuente, pc.tamano_fuente_cocina));
  std::string b;
  b.reserve(1024 + 96 * (c.lineas.size() + c.coordinacion.size()));
  b += escpos::kInicializar;
  b += escpos::kEnfasisActivo;
  b += banda;
  b += escpos::kCentrar;
  cod(b, fmt::format("=== ORDEN: {} ===\n", c.encabezado));
  if (!c.ronda.banner.empty()) {
    b += escpos::kNegritaActiva;
    cod(b, c.ronda.banner + "\n");
    b += escpos::kNegritaInactiva;
  }
  b += escpos::kIzquierda;
  b += kSeparador;
  bloqueMesa(b, c, banda);
  cod(b, fmt::format("{}: {}\n", etiquetaPersonal(cfg.modo_operacion), c.mesero));
  // The opening time that aperturaPedido supplies is plain ASCII, so it is appended without
  // encoding.
  if (apertura) b += fmt::format("Apertura:   {}\n", *apertura);
  cod(b, fmt::format("{} {}\n", horaEmpresa(cfg, ahora), c.ronda.etiqueta));
  if (!c.ordenId.empty()) b += fmt::format("Orden:      {}\n", c.numero);
  b += kSeparador;
  b += escpos::kEnfasisActivo;
  // Items print emphasised and their notes do not, so emphasis goes off before the notes and on
  // again for the next item. Lines without a comment skip the switching.
  for (const auto& l : c.lineas) {
    cod(b, fmt::format("{}  {}\n", l.cantidad, l.nombre));
    if (l.comentario.empty()) continue;
    b += escpos::kEnfasisInactivo;
    notas(b, l, "    ");
    b += escpos::kEnfasisActivo;
  }
  b += escpos::kEnfasisInactivo;
  b += kSeparador;
  // The detailed coordination lines replace the general "LLEVA PRODUCTO DE" notices; a ticket
  // carries one block or the other.
  if (!c.coordinacion.empty()) {
    b += escpos::kCentrar;
    b += escpos::kNegritaActiva;
    cod(b, "COORDINACION CON OTRAS AREAS:\n");
    b += escpos::kNegritaInactiva;
    b += escpos::kIzquierda;
    b += kSeparador;
    for (const auto& l : c.coordinacion) {
      // `nombre` already holds the quantity and the area here, so `cantidad` is not printed again.
      cod(b, l.nombre + "\n");
      notas(b, l, "      ");
    }
    b += kSeparador;
  } else if (!e.otrasEstaciones.empty()) {
    bloqueOtras(b, c);
  }
  // The QR text starts with the order number, so without an id both the code and its caption are
  // left out.
  if (!c.ordenId.empty()) {
    b += buildEscPosQRCode(c.qr);
    b += escpos::kCentrar;
    cod(b, fmt::format("[ #{} ]\n", c.numero));
    b += escpos::kIzquierda;
  }
  b += escpos::kFinTicket;
  return b;
}

// Shares the cleaning and the size rule with the kitchen ticket but leaves out the round, the QR
// code and the line comments. Each item is followed by a fixed "CANCELADO" line instead.
std::string ticketCancelacionEscPos(const EntradaComanda& e, const ConfigLocal& cfg, const PrinterConfig& pc,
                                    const EstacionImpresion& estacion, date::sys_seconds ahora) {
  const Comanda c = prepararComanda(e);
  const auto banda = escpos::bandaTamano(escalaComanda(estacion.TamanoFuente, pc.tamano_fuente_cocina));
  std::string b;
  b.reserve(512 + 64 * c.lineas.size());
  b += escpos::kInicializar;
  b += banda;
  b += escpos::kCentrar;
  b += escpos::kNegritaActiva;
  cod(b, "================================\n");
  cod(b, fmt::format("*** CANCELADO ({}) ***\n", c.encabezado));
  cod(b, "*** NO PREPARAR ***\n");
  cod(b, "================================\n");
  b += escpos::kNegritaInactiva;
  b += escpos::kIzquierda;
  b += kSeparador;
  bloqueMesa(b, c, banda);
  cod(b, fmt::format("Mesero: {}\n", c.mesero));
  b += fmt::format("{} [Cancelado]\n", horaEmpresa(cfg, ahora));
  if (!c.ordenId.empty()) b += fmt::format("Orden:  {}\n", c.numero);
  b += kSeparador;
  b += escpos::kEnfasisActivo;
  for (const auto& l : c.lineas) {
    cod(b, fmt::format("{}  {}\n", l.cantidad, l.nombre));
    cod(b, "    >> CANCELADO\n");
  }
  b += escpos::kEnfasisInactivo;
  b += kSeparador;
  if (!e.otrasEstaciones.empty()) bloqueOtras(b, c);
  b += escpos::kFinTicket;
  return b;
}

Resultado<void> imprimirComandaEstacionRaw(App& app, const std::string& impresora, const std::string& ordenId,
                                           const std::vector<pos::ItemCarrito>& items, int64_t ronda,
                                           const ConfigLocal& cfg, const PrinterConfig& pc,
                                           const EstacionImpresion& estacion,
                                           const std::vector<ItemCoordinacion>& coordinacion, const std::string& mesa,
                                           const std::string& mesero, const std::vector<std::string>& otrasEstaciones) {
  // The fields are filled by position, so this list must follow the order of EntradaComanda;
  // swapping `mesa` and `mesero` would still compile.
  const EntradaComanda e{estacion.Nombre, ordenId, items, coordinacion, mesa, mesero, otrasEstaciones, ronda};
  std::optional<std::string> apertura;
  // The database is asked only for a reprint with an id; new rounds and copies print without the
  // opening line.
  if (ronda == -1 && !ordenId.empty()) apertura = aperturaPedido(app, ordenId, cfg.zona_horaria);
  const auto ahora = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return ImprimirRaw(colaDe(app), impresora, ticketComandaEscPos(e, cfg, pc, estacion, ahora, apertura));
}

Resultado<void> imprimirComandaCancelacionEstacionRaw(
    App& app, const std::string& impresora, const std::string& ordenId, const std::vector<pos::ItemCarrito>& items,
    const ConfigLocal& cfg, const PrinterConfig& pc, const EstacionImpresion& estacion, const std::string& mesa,
    const std::string& mesero, const std::vector<std::string>& otrasEstaciones) {
  // The empty braces and the round 0 only fill their places: the cancellation layout prints
  // neither coordination lines nor a round label.
  const EntradaComanda e{estacion.Nombre, ordenId, items, {}, mesa, mesero, otrasEstaciones, 0};
  const auto ahora = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return ImprimirRaw(colaDe(app), impresora, ticketCancelacionEscPos(e, cfg, pc, estacion, ahora));
}

}  // namespace tarvo
