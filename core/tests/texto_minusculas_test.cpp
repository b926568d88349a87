// The forms a folded name may come from, as an index on SQL's ASCII-only
// lower() stores them: none may be missing, or a product is not found.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/texto/minusculas.h"

namespace tarvo {
namespace {

TEST(Minusculas, FormasQuePlieganAlMismoTexto) {
  const struct {
    const char* plegado;
    std::vector<std::string> formas;
  } casos[] = {
      {"arepa", {"arepa"}},
      {"café", {"café", "cafÉ"}},
      {"piña", {"piña", "piÑa", "pİña", "pİÑa"}},
      {"ÿ", {"ÿ", "Ÿ"}},
      {"čaj", {"čaj", "Čaj"}},
      {"чай", {"чай", "Чай", "чАй", "ЧАй", "чаЙ", "ЧаЙ", "чАЙ", "ЧАЙ"}},
      {"ѐ", {"ѐ", "Ѐ"}},
      {"ά", {"ά", "Ά"}},
      {"×÷", {"×÷"}},
      {"a\xC3", {"a\xC3"}},
      {"", {""}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.plegado);
    auto f = formasQuePliegan(c.plegado, 64);
    for (const auto& forma : f) EXPECT_EQ(minusculasUnicode(forma), c.plegado) << forma;
    auto esperadas = c.formas;
    std::sort(f.begin(), f.end());
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(f, esperadas);
  }
  // Seven letters with two forms each: past 64 the caller reads everything.
  EXPECT_EQ(formasQuePliegan("iiiiii", 64).size(), 64u);
  EXPECT_TRUE(formasQuePliegan("iiiiiii", 64).empty());
}

// Letters past Latin, Greek and Cyrillic fold too: a waiter's name match and
// the customer search fold the same name alike.
TEST(Minusculas, TodoUnicodeEnAmbosSentidos) {
  const struct {
    const char* mayuscula;
    const char* minuscula;
  } casos[] = {
      {"PIÑA ČAJ ЧАЙ Ά", "piña čaj чай ά"},
      {"\u01CDNGEL", "\u01CEngel"},           // Latin Extended-B
      {"\uFF21\uFF22", "\uFF41\uFF42"},       // fullwidth
      {"\u0531\u0532", "\u0561\u0562"},       // Armenian
      {"\u10A0", "\u2D00"},                   // Georgian
      {"\u1E9E", "\u00DF"},                   // capital sharp s
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mayuscula);
    EXPECT_EQ(minusculasUnicode(c.mayuscula), c.minuscula);
    EXPECT_EQ(minusculasUnicode(mayusculasUnicode(c.minuscula)), c.minuscula);
  }
  EXPECT_EQ(mayusculasUnicode("\u01CEngel \uFF41"), "\u01CDNGEL \uFF21");
  // The Kelvin sign folds to an ASCII k: an index on ASCII lower() holds it.
  EXPECT_EQ(minusculasUnicode("\u212A"), "k");
  auto f = formasQuePliegan("k", 8);
  EXPECT_NE(std::find(f.begin(), f.end(), "\u212A"), f.end());
}

}  // namespace
}  // namespace tarvo
