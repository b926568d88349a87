#pragma once
// The ESC/POS command sequences every ticket is built from, and the size
// bands a font-size percentage selects. Tickets append these as they are.
#include <string_view>

namespace tarvo::escpos {

using namespace std::string_view_literals;

// ESC @ (reset), FS . (leave double-byte mode), ESC t 2 (code page 850).
inline constexpr std::string_view kInicializar = "\x1B\x40\x1C\x2E\x1B\x74\x02"sv;
// ESC E 1 and ESC G 1: bold and double-strike.
inline constexpr std::string_view kEnfasisActivo = "\x1B\x45\x01\x1B\x47\x01"sv;
inline constexpr std::string_view kEnfasisInactivo = "\x1B\x45\x00\x1B\x47\x00"sv;
inline constexpr std::string_view kNegritaActiva = "\x1B\x45\x01"sv;
inline constexpr std::string_view kNegritaInactiva = "\x1B\x45\x00"sv;
inline constexpr std::string_view kCentrar = "\x1B\x61\x01"sv;
inline constexpr std::string_view kIzquierda = "\x1B\x61\x00"sv;
// ESC ! 0x31: font B, double height and width, for a table's name.
inline constexpr std::string_view kNombreMesaGrande = "\x1B\x21\x31"sv;
inline constexpr std::string_view kModoNormal = "\x1B\x21\x00"sv;
// Five line feeds, then GS V 65 3: feed and cut.
inline constexpr std::string_view kFinTicket = "\x0A\x0A\x0A\x0A\x0A\x1D\x56\x41\x03"sv;
// ESC p 0 25 25: pulse on drawer pin 2, 25 units on, 25 off.
inline constexpr std::string_view kAbrirCajon = "\x1B\x70\x00\x19\x19"sv;

// Font and size for a font-size percentage (100 = normal).
inline constexpr std::string_view kTamanoPequeno = "\x1B\x4D\x01\x1D\x21\x00"sv;      // up to 94: font B
inline constexpr std::string_view kTamanoNormal = "\x1B\x4D\x00\x1D\x21\x00"sv;       // 95 to 110
inline constexpr std::string_view kTamanoAlto = "\x1B\x4D\x00\x1D\x21\x01"sv;         // 111 to 130: double height
inline constexpr std::string_view kTamanoGrande = "\x1B\x4D\x00\x1D\x21\x11"sv;       // 131 and above: double both

constexpr std::string_view bandaTamano(long long porcentaje) {
  if (porcentaje <= 94) return kTamanoPequeno;
  if (porcentaje <= 110) return kTamanoNormal;
  if (porcentaje <= 130) return kTamanoAlto;
  return kTamanoGrande;
}

}  // namespace tarvo::escpos
