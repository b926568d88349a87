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

}  // namespace
}  // namespace tarvo
