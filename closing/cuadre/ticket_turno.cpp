/*
 * Prints the receipt of a stored shift closing as ESC/POS bytes. ImprimirTicketCierreTurno gathers
 * the closing's row, the settings, the printer and the cashier's name, then passes them to
 * construirTicketCierreTurno, which lays out the ticket without touching the database. TicketTurno
 * collects the bytes on the way: printer commands go in raw, text lines go through encodeESCPOS.
 * The finished buffer is handed to ImprimirRaw on the app's print queue.
 */
#include "closing/cuadre/ticket_turno.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "closing/metodos/canon_metodos.h"
#include "closing/reportes/ticket_cierre.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/campos.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "printing/cola_app.h"
#include "printing/escpos/codificacion.h"
#include "printing/escpos/imprimir_raw.h"
#include "printing/escpos/limpieza.h"
#include "printing/recibos/datos_ticket.h"

namespace tarvo::closing {

namespace {

using namespace std::string_view_literals;  // the commands hold NUL bytes

// The seven columns stand in the order of FilaCierreTurno's fields, which are filled by position;
// change both together.
constexpr std::string_view kLeerCierreTurno =
    "SELECT IFNULL(payload_json, '{}'), IFNULL(fecha_cierre, ''), IFNULL(created_at, ''), IFNULL(usuario_id, ''), "
    "IFNULL(total_sistema, 0.0), IFNULL(total_fisico, 0.0), IFNULL(diferencia, 0.0) FROM Cierres_Turno WHERE id = ?";
constexpr std::string_view kNombreCajeroTurno = "SELECT IFNULL(nombre, '') FROM Usuarios WHERE id = ?";

// What the declared rows left owed: the credit rows, in dollars. Credit is
// no bank's money, so the breakdown names it apart.
double creditoDeclarado(const nlohmann::json& doc) {
  const auto it = doc.find("transacciones");
  if (it == doc.end() || !it->is_array()) return 0;
  double suma = 0;
  // The type tests come before get<std::string>, which throws on a value of another type. A row
  // without a currency counts as dollars: a credit row of 12.50 with none and another of 300 in
  // VES give 12.50.
  for (const auto& t : *it)
    if (t.is_object() && t.value("metodo", nlohmann::json()).is_string() &&
        normalizarNombreMetodoCierre(t["metodo"].get<std::string>(), {}) == "Crédito" &&
        t.value("moneda", nlohmann::json("USD")) != "VES")
      suma += nube::campoNumero(t, "monto");
  return suma;
}

class TicketTurno {
 public:
  explicit TicketTurno(int ancho) : ancho_(ancho) {}
  void crudo(std::string_view b) { buf_.append(b); }
  // Laid out on the UTF-8 text, then brought to the printer's code page.
  void renglon(std::string_view t) {
    buf_ += encodeESCPOS(t);
    buf_ += '\n';
  }
  void linea(std::string_view etiqueta, std::string_view valor) {
    renglon(cierreLineaDerechaCols(ancho_, etiqueta, valor));
  }
  void separador() { renglon(std::string(static_cast<std::size_t>(ancho_), '-')); }
  // Moves the buffer out, so it is the last call on a ticket.
  std::string tomar() { return std::move(buf_); }

 private:
  int ancho_;
  std::string buf_;
};

}  // namespace

// The local time is split at midnight so that day and time of day are formatted apart. In a zone
// four hours behind UTC, 2024-05-01 02:30:00 prints as 2024-04-30 22:30:00.
std::string horaEmpresaCierreTurno(std::string_view creado, std::string_view zona) {
  const auto t = parseTimestampUTCOrEmpresa(creado, nombreZonaOPredeterminada(zona));
  if (!t) return std::string(recortarEspacios(creado));
  const auto local = t->local();
  const auto dia = date::floor<date::days>(local);
  return fmt::format("{} {}", date::format("%F", dia), date::format("%T", local - dia));
}

std::string construirTicketCierreTurno(const FilaCierreTurno& fila, const ConfigLocal& cfg, const PrinterConfig& pc,
                                       std::string_view cajero) {
  // Parsed without exceptions: a broken document comes back as a non-object and is replaced by an
  // empty one. The totals still print, since they come from the row's own columns.
  auto doc = nlohmann::json::parse(fila.payload_json, nullptr, false);
  if (!doc.is_object()) doc = nlohmann::json::object();
  std::string turno;
  if (const auto it = doc.find("turno"); it != doc.end() && it->is_string()) turno = it->get<std::string>();
  if (turno.empty()) turno = "Turno 1";
  // The rate saved with the closing wins, so a later reprint does not take today's; the configured
  // one stands in only when the document has no positive rate.
  double tasa = cfg.tasa_bcv_nube;
  if (const double t = nube::campoNumero(doc, "tasa_cambio"); t > 0) tasa = t;
  const std::string nombreCajero = cajero.empty() ? std::string("Cajero") : limpiarTextoTicket(cajero);
  const auto usd = [](double x) { return fmt::format("{:.2f} USD", x); };
  const auto bs = [](double x) { return fmt::format("{:.2f} Bs", x); };

  // Characters per line: 32 on 58mm paper, 48 for any other setting, a blank one included.
  const int ancho = pc.papel_recibo == "58mm" ? 32 : 48;
  TicketTurno t(ancho);
  // The reset comes first so that no alignment or style left by an earlier job carries over; the
  // next command centres the heading.
  t.crudo("\x1B\x40"sv);
  t.crudo("\x1B\x61\x01"sv);
  t.renglon(mayusculasTicket(cfg.nombre_local));
  t.renglon("COMPROBANTE DE CIERRE DE CAJA");
  t.renglon(limpiarTextoTicket(turno) + " - " + limpiarTextoTicket(fila.fecha_cierre));
  // Back to left alignment before the label and value lines, which are laid out to the full width
  // themselves.
  t.crudo("\x1B\x61\x00"sv);
  t.separador();
  t.linea("Fecha y Hora:", limpiarTextoTicket(horaEmpresaCierreTurno(fila.created_at, cfg.zona_horaria)));
  t.linea("Cajero:", nombreCajero);
  t.linea("Tasa BCV:", bs(tasa));
  t.separador();
  t.linea("TOTAL SISTEMA:", usd(fila.total_sistema));
  t.linea("TOTAL DECLARADO:", usd(fila.total_fisico));
  t.linea("DIFERENCIA:", fila.diferencia == 0 ? std::string("0.00 USD (CUADRADO)") : usd(fila.diferencia));
  t.separador();
  t.renglon("DESGLOSE DECLARADO:");
  t.linea(" Efectivo USD:", usd(nube::campoNumero(doc, "real_efectivo_usd")));
  t.linea(" Efectivo Bs:", bs(nube::campoNumero(doc, "real_efectivo_bs")));
  t.linea(" Bancos USD:", usd(nube::campoNumero(doc, "real_bancos_usd")));
  t.linea(" Bancos Bs:", bs(nube::campoNumero(doc, "real_bancos_bs")));
  // Credit is shown only above 0.004, so a ticket without any does not carry an empty line for it.
  if (const double credito = creditoDeclarado(doc); credito > 0.004) t.linea(" Crédito por cobrar:", usd(credito));
  t.separador();
  t.crudo("\x1B\x61\x01"sv);
  // The blank lines feed the text past the cutter before the cut command. The text is plain ASCII,
  // so it can skip the encoding.
  t.crudo("Comprobante interno anti-caidas\n\n\n\n\n"sv);
  t.crudo("\x1D\x56\x00"sv);
  return t.tomar();
}

Resultado<void> ImprimirTicketCierreTurno(App& app, const std::string& id) {
  auto db = pos::baseDatos(app);
  if (!db) return fallo(db.error());
  FilaCierreTurno fila;
  auto r = (*db)->consultarFila(kLeerCierreTurno, {id}, [&](const bd::Fila& f) {
    fila = {f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.real(4), f.real(5), f.real(6)};
  });
  if (!r) return fallo(r.error().envolver("cierre no encontrado"));
  if (!*r) return fallo("cierre no encontrado: no existe un cierre con ese id", TipoError::NoEncontrado);

  // Settings that cannot be read become defaults instead of stopping the print; if no printer name
  // results from either source, the validation error below ends it.
  const ConfigLocal cfg = GetConfig(app).value_or(ConfigLocal{});
  const PrinterConfig pc = GetPrinterConfig(app).value_or(PrinterConfig{});
  std::string impresora = recortar(pc.impresora_recibo);
  if (impresora.empty()) impresora = recortar(cfg.impresora_recibo);
  if (impresora.empty()) return fallo("no hay impresora de recibos configurada", TipoError::Validacion);

  // The name is optional: a failed lookup or an unknown user leaves it empty and the ticket says
  // "Cajero".
  std::string cajero;
  (void)(*db)->consultarFila(kNombreCajeroTurno, {fila.usuario_id}, [&](const bd::Fila& f) { cajero = f.texto(0); });
  return ImprimirRaw(colaDe(app), impresora, construirTicketCierreTurno(fila, cfg, pc, cajero));
}

}  // namespace tarvo::closing
