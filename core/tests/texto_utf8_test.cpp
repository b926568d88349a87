/*
 * Checks that a cut by bytes drops the character it would split: é takes two bytes, so "Café"
 * holds five, a limit of 4 gives "Caf" and 5 keeps it whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/texto/utf8.h"

namespace tarvo {
namespace {

TEST(CortarUtf8, NuncaPartePorLaMitadUnCaracter) {
  struct Caso {
    const char* texto;
    std::size_t n;
    const char* esperado;
  };
  const Caso casos[] = {
      {"Café", 4, "Caf"},  {"Café", 5, "Café"},       {"Café", 9, "Café"}, {"€uro", 2, ""},
      {"€uro", 3, "€"},    {"NC-ñandú", 4, "NC-"},    {"abc", 0, ""},      {"a€", 3, "a"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + " " + std::to_string(c.n));
    EXPECT_EQ(cortarUtf8(c.texto, c.n), c.esperado);
  }
}

}  // namespace
}  // namespace tarvo
