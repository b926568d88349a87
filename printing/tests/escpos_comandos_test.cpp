// The byte pieces tickets are built from: size bands, the QR command and
// the cleaning of outside text.
#include <gtest/gtest.h>

#include <string>

#include "printing/escpos/codificacion.h"
#include "printing/escpos/comandos.h"
#include "printing/escpos/limpieza.h"
#include "printing/escpos/qr.h"

namespace tarvo {
namespace {

using namespace std::string_literals;

TEST(Escpos, BandasDeTamano) {
  struct {
    long long p;
    std::string bytes;
  } casos[] = {
      {0, "\x1B\x4D\x01\x1D\x21\x00"s},   {94, "\x1B\x4D\x01\x1D\x21\x00"s},  {95, "\x1B\x4D\x00\x1D\x21\x00"s},
      {110, "\x1B\x4D\x00\x1D\x21\x00"s}, {111, "\x1B\x4D\x00\x1D\x21\x01"s}, {130, "\x1B\x4D\x00\x1D\x21\x01"s},
      {131, "\x1B\x4D\x00\x1D\x21\x11"s}, {400, "\x1B\x4D\x00\x1D\x21\x11"s},
  };
  for (const auto& c : casos) EXPECT_EQ(escpos::bandaTamano(c.p), c.bytes) << c.p;
  EXPECT_EQ(escpos::kInicializar.size() + escpos::kEnfasisActivo.size(), 13u);
  EXPECT_EQ(escpos::kAbrirCajon, "\x1B\x70\x00\x19\x19"s);
  EXPECT_EQ(escpos::kFinTicket, "\n\n\n\n\n\x1D\x56\x41\x03"s);
}

TEST(Escpos, CodigoQR) {
  const std::string cabecera =
      "\x1B\x61\x01"
      "\x1D\x28\x6B\x04\x00\x31\x41\x32\x00"
      "\x1D\x28\x6B\x03\x00\x31\x43\x08"
      "\x1D\x28\x6B\x03\x00\x31\x45\x31"
      "\x1D\x28\x6B"s;
  const std::string cola = "\x1D\x28\x6B\x03\x00\x31\x51\x30\x1B\x61\x00"s;
  struct {
    const char* nombre;
    std::string texto;
    int pL, pH;  // -1: no bytes at all
  } casos[] = {
      {"vacio", "", -1, -1},
      {"en blanco", "  \t\n", -1, -1},
      {"unas letras", "ABC", 0x06, 0x00},
      {"con blancos y acento, tal cual", " Año|1.50 ", 0x0E, 0x00},
      {"252 bytes", std::string(252, 'x'), 0xFF, 0x00},
      {"253 bytes", std::string(253, 'x'), 0x00, 0x01},
      {"280 bytes", std::string(280, 'x'), 0x1B, 0x01},
      {"300 bytes", std::string(300, 'x'), 0x2F, 0x01},
      {"demasiado largo para enmarcar", std::string(0xFFFD, 'x'), -1, -1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto qr = buildEscPosQRCode(c.texto);
    if (c.pL < 0) {
      EXPECT_TRUE(qr.empty());
      continue;
    }
    std::string esperado = cabecera;
    esperado += static_cast<char>(c.pL);
    esperado += static_cast<char>(c.pH);
    esperado += "\x31\x50\x30" + c.texto + cola;
    EXPECT_EQ(qr, esperado);
  }
}

// Every kind of outside text, as the layouts pass it: none of the command
// bytes hidden in it reaches the ticket, and LF survives only in the texts
// the layout splits into lines.
TEST(Escpos, TextoDeFueraSinComandos) {
  const std::string veneno = "\x1B\x70\x00\x19\x19|\x1D\x56|\x1B\x40|\x10\x14|\x00|\x7F"s;
  struct {
    const char* campo;
    bool conSaltos;
    bool codificado;  // through encodeESCPOS, or as-is
  } casos[] = {
      {"producto", false, true}, {"comentario", true, true}, {"cliente", false, true},
      {"cabecera", true, true},  {"documento", false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campo);
    std::string texto = std::string("Pizza ") + veneno + "\r\nJosé";
    std::string limpio = limpiarTextoTicket(texto, c.conSaltos);
    std::string salida = c.codificado ? encodeESCPOS(limpio) : limpio;
    for (char b : "\x1B\x1D\x10\x14\x7F\r"s) EXPECT_EQ(salida.find(b), std::string::npos) << int(b);
    EXPECT_EQ(salida.find('\0'), std::string::npos);
    EXPECT_EQ(salida.find('\n') != std::string::npos, c.conSaltos);
    // Ordinary text is left as it was.
    EXPECT_EQ(salida.substr(0, 6), "Pizza ");
    EXPECT_EQ(salida.substr(salida.size() - (c.codificado ? 4 : 5)), c.codificado ? "Jos\x82" : "José");
  }
  EXPECT_EQ(limpiarTextoTicket("Línea 1\r\nLínea 2\n", true), "Línea 1\nLínea 2\n");
  EXPECT_EQ(limpiarTextoTicket("Línea 1\r\nLínea 2\n"), "Línea 1 Línea 2 ");
  EXPECT_EQ(limpiarTextoTicket("a\tb"), "a b");
}

}  // namespace
}  // namespace tarvo
