/*
 * Builds the closing ticket as one string of ESC/POS bytes, without sending it anywhere.
 * construirTicketCierre settles the paper width, the rate and the currencies first, then writes
 * the sections from top to bottom into a TicketCierre. That buffer takes printer commands raw and
 * encodes text for the printer. Modes such as bold and centring persist on the printer, so each
 * section must switch off what it switched on.
 */
#include "closing/reportes/ticket_cierre.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/texto.h"
#include "printing/cierre/pagina_cierre_gdi.h"
#include "printing/escpos/codificacion.h"
#include "printing/escpos/formatos.h"
#include "printing/escpos/limpieza.h"
#include "printing/recibos/datos_ticket.h"

namespace tarvo::closing {

namespace {

using namespace std::string_view_literals;  // the commands hold NUL bytes

// Under half a cent: a real 0.01 counts as an amount, while rounding residue from adding doubles
// counts as zero.
constexpr double kToleranciaTicketCierre = 0.004;
constexpr std::string_view kNegritaSi = "\x1B\x45\x01"sv;
// The final NUL is the command's argument. Without the sv suffix the view would end before it, and
// the printer would take the next byte of text as the argument.
constexpr std::string_view kNegritaNo = "\x1B\x45\x00"sv;
constexpr std::string_view kCentro = "\x1B\x61\x01"sv;
constexpr std::string_view kIzquierda = "\x1B\x61\x00"sv;

// Maps a percentage to a font and a character size, with 0 meaning 100. So 90 selects the small
// font, 100 the normal one, 120 double height, and 140 double height and width.
std::string_view fuenteCierre(int64_t tamano) {
  if (tamano == 0) tamano = 100;
  if (tamano < 95) return "\x1B\x4D\x01\x1D\x21\x00"sv;
  if (tamano <= 110) return "\x1B\x4D\x00\x1D\x21\x00"sv;
  if (tamano <= 130) return "\x1B\x4D\x00\x1D\x21\x01"sv;
  return "\x1B\x4D\x00\x1D\x21\x11"sv;
}

// Outside text, trimmed after its control bytes are gone.
std::string limpio(std::string_view s, bool conSaltos = false) {
  return recortar(limpiarTextoTicket(recortarEspacios(s), conSaltos));
}

// The fallback is chosen after cleaning, so a first value made only of blanks does not hide the
// second.
std::string primeroNoVacio(std::string_view a, std::string_view b, bool conSaltos = false) {
  std::string v = limpio(a, conSaltos);
  return v.empty() ? limpio(b, conSaltos) : v;
}

// Commands must go through crudo, since texto would pass them through the text encoding. tomar
// moves the buffer out, so it is called once, at the end.
class TicketCierre {
 public:
  TicketCierre(int ancho, MonedaCierre m) : ancho_(ancho), m_(m) {}

  void crudo(std::string_view b) { buf_.append(b); }
  void texto(std::string_view t) { buf_ += encodeESCPOS(t); }
  void renglon(std::string_view t) {
    texto(t);
    buf_ += '\n';
  }
  void linea(std::string_view etiqueta, std::string_view valor) {
    renglon(cierreLineaDerechaCols(ancho_, etiqueta, valor));
  }
  void separador() { renglon(std::string(static_cast<std::size_t>(ancho_), '-')); }

  // With exactly one currency enabled it prints one line. With both or neither it prints dollars,
  // then the bolívar value right-aligned below: 10 at a rate of 40 is followed by the line for
  // 400. That second line is left out for a zero amount unless it is a total.
  void monto(std::string_view etiqueta, std::string_view signo, bool total, double x) {
    const std::string dolares = fmt::format("{}{} $", signo, formatNum(x));
    const std::string bolivares = fmt::format("{}{} Bs", signo, formatNum(x * m_.tasa));
    if (m_.dolares != m_.bolivares) {
      linea(etiqueta, m_.dolares ? dolares : bolivares);
      return;
    }
    linea(etiqueta, dolares);
    if (!total && std::abs(x) <= kToleranciaTicketCierre) return;
    const std::string segunda = "= " + bolivares;
    const int blancos = ancho_ - static_cast<int>(segunda.size());
    renglon(std::string(static_cast<std::size_t>(std::max(0, blancos)), ' ') + segunda);
  }

  std::string tomar() { return std::move(buf_); }

 private:
  int ancho_;
  MonedaCierre m_;
  std::string buf_;
};

// Hour 0 gives 12 AM, 12 gives 12 PM and 13 gives 01 PM.
std::string hora12(const std::tm& t) {
  const int h = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  return fmt::format("{:02d}:{:02d}:{:02d} {}", h, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
}

}  // namespace

// On 32 columns, "Hora:" (5) and "03:15:00 PM" (11) get 16 blanks between them. When both are too
// long for the width, one blank still separates them and the line runs over; nothing is cut off.
std::string cierreLineaDerechaCols(int ancho, std::string_view etiqueta, std::string_view valor) {
  const int blancos = std::max(1, ancho - static_cast<int>(etiqueta.size()) - static_cast<int>(valor.size()));
  std::string s(etiqueta);
  s.append(static_cast<std::size_t>(blancos), ' ');
  s.append(valor);
  return s;
}

// The rate stored with the closing wins, so a reprint keeps its own. A rate of 1 or less counts as
// unset: then 36 from the cloud plus 0.5 of adjustment gives 36.5, and 0 plus 0.5 gives 1.
double tasaInformeCierre(const DetalleCierre& d, const ConfigLocal& cfg) {
  if (d.tasa_bcv > 1) return d.tasa_bcv;
  const double t = cfg.tasa_bcv_nube + cfg.puntos_ajuste;
  return t > 1 ? t : 1;
}

std::string construirTicketCierre(const EntradaTicketCierre& e) {
  const auto& d = e.detalle;
  const int ancho = e.pc.papel_recibo == "58mm" ? 32 : 48;
  const double tasa = tasaInformeCierre(d, e.cfg);
  const MonedaCierre m = monedaCierre(std::string(e.moneda), e.cfg, e.pc, tasa);
  const bool esZ = e.tipo == "Z";
  TicketCierre t(ancho, m);

  // ESC @ resets the printer, clearing modes left by an earlier job, so it must come before the
  // font, alignment and bold commands.
  t.crudo("\x1B\x40\x1C\x2E\x1B\x74\x02\x1B\x45\x01\x1B\x47\x01"sv);
  t.crudo(fuenteCierre(e.pc.tamano_fuente_recibo));
  t.crudo(kCentro);
  const std::string nombre = primeroNoVacio(e.cfg.nombre_empresa, e.cfg.nombre_local);
  // The tax number and address hang on the business name: with recibo_nombre off or no name at
  // all, neither is printed.
  if (e.pc.recibo_nombre && !nombre.empty()) {
    t.crudo(kNegritaSi);
    t.renglon(mayusculasTicket(nombre));
    t.crudo(kNegritaNo);
    if (const auto rif = limpio(e.cfg.rif_empresa); !rif.empty()) t.renglon("RIF: " + rif);
    if (const auto dir = limpio(e.cfg.direccion_empresa); !dir.empty()) t.renglon(dir);
  }
  if (const auto cab = primeroNoVacio(e.pc.cabecera_recibo, e.cfg.cabecera_recibo, true); !cab.empty())
    t.renglon(cab);
  t.renglon("");
  t.crudo(kNegritaSi);
  t.renglon(esZ ? "===  REPORTE Z  ===" : "===  REPORTE X  ===");
  t.renglon(esZ ? "  CIERRE DE TURNO" : "  LECTURA PARCIAL");
  if (e.reimpresion) t.renglon("*** REIMPRESIÓN ***");
  t.crudo(kNegritaNo);
  t.renglon("DOCUMENTO NO FISCAL");
  t.renglon("");
  t.crudo(kIzquierda);
  // std::tm counts months from 0 and years from 1900, so 2 and 125 print as 03 and 2025.
  t.linea("Fecha:", fmt::format("{:02d}/{:02d}/{:04d}", e.ahora.tm_mday, e.ahora.tm_mon + 1, e.ahora.tm_year + 1900));
  t.linea("Hora:", hora12(e.ahora));
  if (d.numero_informe > 0) t.linea("Informe #:", std::to_string(d.numero_informe));
  if (!d.primer_documento.empty()) {
    t.linea("Del documento:", limpio(d.primer_documento));
    t.linea("Al documento:", limpio(d.ultimo_documento));
  }
  t.linea("Transacciones:", std::to_string(d.cantidad_ventas));
  if (m.bolivares && tasa > 1) t.linea("Tasa BCV:", formatNum(tasa) + " Bs");
  t.separador();

  t.crudo(kNegritaSi);
  t.renglon("METODOS DE PAGO:");
  t.crudo(kNegritaNo);
  for (const auto& metodo : obtenerListaMetodosOrdenada(d)) {
    // A listed method may have no sales entry; it prints as 0.
    const auto it = d.ventas_por_metodo.find(metodo);
    t.monto("  " + limpio(metodo) + ":", "", false, it == d.ventas_por_metodo.end() ? 0.0 : it->second);
  }
  t.separador();
  t.crudo(kNegritaSi);
  t.monto("Total cobrado:", "", true, d.ventas_brutas);
  t.crudo(kNegritaNo);
  t.separador();

  if (d.total_descuentos > kToleranciaTicketCierre) {
    t.crudo(kNegritaSi);
    t.linea("DESCUENTOS:", std::to_string(d.cantidad_descuentos));
    t.crudo(kNegritaNo);
    t.monto("Total descuentos:", "-", true, d.total_descuentos);
    t.separador();
  }
  if (d.total_reembolsos > kToleranciaTicketCierre) {
    t.crudo(kNegritaSi);
    t.linea("DEVOLUCIONES:", std::to_string(d.cantidad_devoluciones));
    t.crudo(kNegritaNo);
    for (const auto& [metodo, monto] : d.reembolsos_por_metodo)  // a std::map: sorted by bytes
      if (monto > kToleranciaTicketCierre) t.monto("  " + limpio(metodo) + ":", "-", false, monto);
    t.separador();
    t.monto("Devoluciones totales:", "-", true, d.total_reembolsos);
    t.separador();
  }
  if (!e.conteo.empty()) {
    t.crudo(kNegritaSi);
    t.renglon("CONTEO FISICO:");
    t.crudo(kNegritaNo);
    double suma = 0;
    for (const auto& [etiqueta, monto] : e.conteo) {
      t.monto("  " + limpio(etiqueta) + ":", "", false, monto);
      suma += monto;
    }
    t.separador();
    t.monto("Total fisico:", "", true, suma);
    // The count is compared with the net sale, not with the total collected. Against 100, a count
    // of 105 prints a surplus of 5, 97 a shortage of 3, and 100.003 falls within the tolerance as
    // a plain difference. The label and sign carry the direction, so the amount is absolute.
    const double dif = suma - d.venta_neta;
    if (dif > kToleranciaTicketCierre)
      t.monto("Sobrante:", "+", false, std::abs(dif));
    else if (dif < -kToleranciaTicketCierre)
      t.monto("Faltante:", "-", false, std::abs(dif));
    else
      t.monto("Diferencia:", "", false, std::abs(dif));
    t.separador();
  }

  t.crudo(kNegritaSi);
  // With neither currency enabled the last branch prints both, matching what monto does.
  if (m.dolares && !m.bolivares) {
    t.linea("TOTAL SISTEMA:", formatNum(d.venta_neta) + " $");
  } else if (m.bolivares && !m.dolares) {
    t.linea("TOTAL SISTEMA:", formatNum(tasa * d.venta_neta) + " Bs");
  } else {
    t.linea("TOTAL SISTEMA:", formatNum(d.venta_neta) + " $");
    t.linea("TOTAL SISTEMA (Bs):", formatNum(tasa * d.venta_neta) + " Bs");
  }
  t.crudo(kNegritaNo);
  t.separador();
  t.crudo(kCentro);
  t.renglon(esZ ? "* TURNO CERRADO *" : "* SIN CERRAR TURNO *");
  if (const auto pie = primeroNoVacio(e.pc.pie_recibo, e.cfg.pie_recibo, true); !pie.empty()) t.renglon(pie);
  t.crudo(kIzquierda);
  // The line feeds move the last printed lines past the blade before the cut command runs.
  t.crudo("\n\n\n\n\n\x1D\x56\x41\x03");
  return t.tomar();
}

}  // namespace tarvo::closing
