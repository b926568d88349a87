// The back end's search folding and accent-tolerant pattern.
#include <gtest/gtest.h>

#include <string>

#include "core/texto/minusculas.h"
#include "pos/clientes/texto_busqueda.h"

namespace tarvo::pos {
namespace {

TEST(NormalizarTextoBusqueda, PliegaPorPuntoDeCodigo) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  };
  const Caso casos[] = {
      {"  José Peña  ", "jose pena"},
      {"ÉXITO", "exito"},  // upper case is lowered before it is folded
      {"ÀÁÂÃÄ àáâãä", "aaaaa aaaaa"},
      {"ÈÉÊË ÌÍÎÏ", "eeee iiii"},
      {"ÒÓÔÕÖ òóôõö", "ooooo ooooo"},
      {"ÙÚÛÜ ùúûü", "uuuu uuuu"},
      {"Ñandú", "nandu"},
      {"Åsa Çelik", "åsa çelik"},  // outside the table: lowered, not folded
      {"ÆØÞ ß", "æøþ ß"},
      {"ŁÓDŹ", "łodź"},           // beyond Latin-1 too
      {"ΣΟΦΊΑ Кирилл", "σοφία кирилл"},
      {"V-20.111.222", "v-20.111.222"},
      {"", ""},
      {" \t\n", ""},
      {"a\xff" "B", "a\xff" "b"},  // a byte that is not UTF-8 passes as it is
      {"\xc3", "\xc3"},            // a cut sequence too
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    EXPECT_EQ(normalizarTextoBusqueda(c.entrada), c.esperado);
  }
}

TEST(PatronBusquedaSinAcentos, ClasesEscapesYElRestoTalCual) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  };
  const Caso casos[] = {
      {"", ""},
      {"   ", ""},
      {" a ", "[aáàäâAÁÀÄÂ]"},
      {"Á", "[aáàäâAÁÀÄÂ]"},
      {"é", "[eéèëêEÉÈËÊ]"},
      {"Ï", "[iíìïîIÍÌÏÎ]"},
      {"ñ", "[nñNÑ]"},
      {"N", "[nñNÑ]"},
      {"Ö", "[oóòöôOÓÒÖÔ]"},
      {"ù", "[uúùüûUÚÙÜÛ]"},
      {"Ã", "Ã"},
      {"ã", "ã"},
      {"Õ", "Õ"},
      {"õ", "õ"},
      {"-", "-"},
      {"Ç7 x", "Ç7 x"},
      {"$()*+.?[\\]^{|}", "\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\]\\^\\{\\|\\}"},
      {"Peña", "P[eéèëêEÉÈËÊ][nñNÑ][aáàäâAÁÀÄÂ]"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada);
    EXPECT_EQ(patronBusquedaSinAcentos(c.entrada), c.esperado);
  }
}

TEST(MayusculasUnicode, SubeCadaLetra) {
  EXPECT_EQ(mayusculasUnicode("josé peña ç"), "JOSÉ PEÑA Ç");
  EXPECT_EQ(mayusculasUnicode("V-1\xff"), "V-1\xff");
}

}  // namespace
}  // namespace tarvo::pos
