/*
 * Proves that one station can produce output, by the route its settings choose. The entry point
 * finds the station in the settings list, requires a printer text, then sends a priceless order to
 * a screen, queues raw ESC/POS bytes or hands over to the drawn page. The screen check comes
 * first, since such a station has no paper to print on. The ticket and date builders take the time
 * as an argument and touch no app state, so their output depends on their inputs alone.
 */
#include "orders/estaciones/prueba.h"

#include <fmt/format.h>

#include "core/texto/minusculas.h"
#include "core/zona_horaria/reloj.h"
#include "orders/estaciones/estaciones.h"
#include "orders/pantallas/envio_comanda.h"
#include "platform/texto.h"
#include "printing/cola_app.h"
#include "printing/configuracion/printer_config.h"
#include "printing/escpos/codificacion.h"
#include "printing/escpos/comandos.h"
#include "printing/escpos/imprimir_raw.h"
#include "printing/escpos/limpieza.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"

namespace tarvo::orders {

namespace {

const std::string kGuiones(32, '-');

// The test's screen rule: the type, or any text that begins "pantalla".
bool esPantallaPrueba(const EstacionImpresion& e, const std::string& impresora) {
  // Lowercasing first makes "Pantalla Cocina" match as well as "pantalla". Only the start counts,
  // so the caller passes the text already trimmed.
  return e.TipoImpresora == "pantalla" || minusculasUnicode(impresora).starts_with("pantalla");
}

Resultado<void> probarPantalla(App& app, const EstacionImpresion& e) {
  pos::ItemCarrito linea;
  linea.producto_id = "test_kds";
  linea.nombre = fmt::format("Prueba de conexión ({})", e.Nombre);
  linea.cantidad = 1;
  linea.precio_unitario = 0;
  linea.comentario = "Señal verificada desde Tarvo POS";
  // The same single line goes in for both list arguments, with quantity 1 and price 0, so the test
  // order adds no money.
  const std::vector<pos::ItemCarrito> lineas{linea};
  return EnviarComandaPantallaDigital(app, "TEST_KDS", lineas, lineas, fmt::format("Prueba POS ({})", e.Nombre),
                                      "Caja POS", e, false, "[PRUEBA_KDS]");
}

}  // namespace

std::string fechaPrueba(const std::tm& local) {
  const int h24 = local.tm_hour;
  // Hours 0 and 12 both give remainder 0 and must show as 12: 0 becomes 12 AM, 12 becomes 12 PM,
  // 15 becomes 03 PM. In std::tm months count from 0 and years from 1900, hence the two additions
  // below.
  const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02} {}", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, h12,
                     local.tm_min, h24 < 12 ? "AM" : "PM");
}

std::string ticketPruebaEstacion(const std::string& nombre, const std::string& impresora, long long escala,
                                 const std::tm& local) {
  // Operator text: no byte of it may act as a printer command.
  const std::string nombreLimpio = limpiarTextoTicket(nombre);
  const std::string impresoraLimpia = limpiarTextoTicket(impresora);

  std::string t;
  t.reserve(512);
  t += escpos::kInicializar;
  t += escpos::bandaTamano(escala);
  t += escpos::kCentrar;
  t += escpos::kNegritaActiva;
  t += encodeESCPOS("=== TARVO POS ===\n");
  t += encodeESCPOS("PRUEBA DE ESTACION\n");
  t += kGuiones + "\n";
  t += encodeESCPOS("[" + mayusculasUnicode(nombreLimpio) + "]\n");
  t += kGuiones + "\n";
  // Bold and centring stay in force on the printer until changed, so both are switched back before
  // the detail lines.
  t += escpos::kNegritaInactiva;
  t += escpos::kIzquierda;
  t += encodeESCPOS("Impresora: " + impresoraLimpia + "\n");
  t += encodeESCPOS(fmt::format("Escala:    {}%\n", escala));
  t += encodeESCPOS("Fecha:     " + fechaPrueba(local) + "\n");
  t += kGuiones + "\n";
  t += escpos::kCentrar;
  t += encodeESCPOS("Estacion de Impresion Operativa\nSegmentacion de comandas lista\n");
  t += kGuiones;
  t += escpos::kFinTicket;
  return t;
}

Resultado<void> TestImpresoraEstacion(App& app, const std::string& id) {
  // The list's own read, so the test sees the same defaults as the screen.
  auto estaciones = GetEstacionesImpresion(app);
  // Points into the list read above, so that list must stay alive until the last use of the
  // station below.
  const EstacionImpresion* e = nullptr;
  if (estaciones)
    for (const auto& candidata : *estaciones)
      if (candidata.ID == id) e = &candidata;
  if (!e) return fallo("no se encontró la estación de impresión seleccionada", TipoError::NoEncontrado);

  const std::string impresora = recortar(e->Impresora);
  if (impresora.empty())
    return fallo(fmt::format("la estación '{}' no tiene una impresora seleccionada", e->Nombre), TipoError::Validacion);

  if (esPantallaPrueba(*e, impresora)) return probarPantalla(app, *e);

  // Unreadable settings do not stop the test: the defaults stand in, and the station's own type
  // can still select the raw ticket.
  const PrinterConfig cfg = GetPrinterConfig(app).value_or(PrinterConfig{});
  if (e->TipoImpresora == "escpos" || cfg.tipo_impresora_recibo == "escpos")
    return ImprimirRaw(colaDe(app), impresora, ticketPruebaEstacion(e->Nombre, impresora, e->TamanoFuente, horaLocal()));
  // No raw fallback: a drawn failure is the operator's answer.
  return TestImpresoraEstacionGDI(app, impresora, e->Nombre, e->TamanoFuente, cfg);
}

}  // namespace tarvo::orders
