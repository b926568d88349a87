// Spanish text to code-page 850 bytes, one byte at most per character.
#include <gtest/gtest.h>

#include <string>

#include "printing/escpos/codificacion.h"

namespace tarvo {
namespace {

using namespace std::string_literals;

TEST(EncodeESCPOS, TablaDeCaracteres) {
  struct Caso {
    std::string entrada;
    std::string esperado;
  } casos[] = {
      {"Año Niño ¡Olé! ¿Qué?", "A\xA4o Ni\xA4o Ol\x82! Qu\x82?"},
      {"Crème brûlée à la carte", "Cr\x82me br\xA3l\x82" "e \xA0 la carte"},
      {"áàâä éèêë íìîï óòôö úùûü", "\xA0\xA0\xA0\xA0 \x82\x82\x82\x82 \xA1\xA1\xA1\xA1 \xA2\xA2\xA2\xA2 \xA3\xA3\xA3\xA3"},
      {"ñÑ", "\xA4\xA5"},
      {"ÀÁÂÄ ÈÉÊË ÌÍÎÏ ÒÓÔÖ ÙÚÛÜ", "AAAA EEEE IIII OOOO UUUU"},
      {"¡¿", ""},
      {"«a» “b” ‘c’", "\"a\" \"b\" 'c'"},
      {"1–2—3", "1-2-3"},
      {"Nº 5, 1ª, 20°", "N. 5, 1a, 20."},
      {"Ç ã € ß Õ", "     " "    "},
      {"ASCII ~ {} \x7F", "ASCII ~ {} \x7F"},
      {"a\0b"s, "a\0b"s},
      {"🍕 ok", "  ok"},
      // Invalid UTF-8: a lone FF, a stray continuation, a 2-byte and a
      // 3-byte character cut at the end: one blank each.
      {"x\xFFy", "x y"},
      {"\x80\x80", "  "},
      {"fin \xC3", "fin  "},
      {"fin \xE2\x80", "fin  "},
      // A cut beginning followed by a whole character keeps the character.
      {"\xE2\x80" "é", " \x82"},
      // Overlong and surrogate forms are not characters.
      {"\xC0\xAF", "  "},
      {"\xED\xA0\x80", "   "},
      {"\xF4\x90\x80\x80", "    "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    EXPECT_EQ(encodeESCPOS(c.entrada), c.esperado);
  }
}

}  // namespace
}  // namespace tarvo
