/*
 * Checks bcrypt hashing and verification with hashes made elsewhere, near misses, malformed
 * strings, the 72-byte limit and passwords with an embedded null. The fixed hashes hold verificar
 * to outside results, while fresh ones from generarHash test the two functions together. The last
 * case covers igualesConstante.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/bcrypt/bcrypt.h"

namespace tarvo::bcrypt {
namespace {

// Made by python3-bcrypt, so none of them comes from libxcrypt itself.
struct HashAjeno {
  const char* clave;
  const char* hash;
};
constexpr HashAjeno kAjenos[] = {
    {"clave-ñandú", "$2a$10$aF0mO8TZbTOD7bsaG/8ObeKNNC1/hbkO.hmIjrgGWWJ/rX8gwh.NW"},
    {"4321", "$2b$10$2Y65SGXh.pg0MQThFpBQw.Ok/m6qkaNERuRf4lMw6WtrISoE0ne2O"},
    // The same hash as PHP writes it: $2y$ is $2b$ under another name.
    {"4321", "$2y$10$2Y65SGXh.pg0MQThFpBQw.Ok/m6qkaNERuRf4lMw6WtrISoE0ne2O"},
    {"", "$2a$04$Babrx7gtfTIvbLcJj7FJw.W6jhhNbPLiLLh4vmzXwo/ySDtiHXF5q"},
};

TEST(Bcrypt, VerificaHashesHechosEnOtraParteYRechazaCasiAciertos) {
  for (const auto& c : kAjenos) {
    SCOPED_TRACE(c.hash);
    const std::string clave = c.clave;
    EXPECT_TRUE(verificar(clave, c.hash));
    EXPECT_FALSE(verificar(clave + "x", c.hash));
    // The empty password has no last character to drop, and size() - 1 would wrap.
    if (!clave.empty()) {
      EXPECT_FALSE(verificar(clave.substr(0, clave.size() - 1), c.hash));
    }
    EXPECT_FALSE(verificar(" " + clave, c.hash));
    const std::string h = c.hash;
    EXPECT_FALSE(verificar(clave, h.substr(0, h.size() - 1)));
  }
}

TEST(Bcrypt, NadaQueNoSeaUnHashBcryptVerifica) {
  const char* casos[] = {"", "4321", "$1$abc$def", "$2", "$2b$10$", "*0"};
  for (const char* h : casos) {
    SCOPED_TRACE(h);
    EXPECT_FALSE(verificar("4321", h));
    // Giving the text as its own password would expose a fallback to plain comparison.
    EXPECT_FALSE(verificar(h, h));
  }
  // A clear value that happens to equal the password is not a hash of it.
  EXPECT_FALSE(verificar("4321", "4321"));
}

TEST(Bcrypt, HashNuevoEsCosto10ConSalPropiaYSeVerifica) {
  auto a = generarHash("1234");
  auto b = generarHash("1234");
  ASSERT_TRUE(a.has_value()) << a.error().mensaje;
  ASSERT_TRUE(b.has_value()) << b.error().mensaje;
  EXPECT_TRUE(a->starts_with("$2b$10$")) << *a;
  EXPECT_EQ(a->size(), 60u);
  // The same password must give two different hashes, since each one has its own salt.
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(verificar("1234", *a));
  EXPECT_FALSE(verificar("1235", *a));
  auto utf8 = generarHash("contraseña");
  ASSERT_TRUE(utf8.has_value());
  EXPECT_TRUE(verificar("contraseña", *utf8));
  EXPECT_FALSE(verificar("contrasena", *utf8));
}

TEST(Bcrypt, SoloCuentanLosPrimeros72Bytes) {
  const std::string base(72, 'x');
  const char* hecho = "$2b$04$qWGuKN6vHZk7.WfGzn2wNuYs4C7/nrt6R8oO/2inVVLx4NmQFU1km";
  EXPECT_TRUE(verificar(base, hecho));
  EXPECT_TRUE(verificar(base + "cualquier cola", hecho));
  // Dropping one character leaves 71 bytes, within the limit, so the difference must count.
  EXPECT_FALSE(verificar(base.substr(1), hecho));
}

TEST(Bcrypt, UnNuloEnLaClaveNoSeCortaEnSilencio) {
  // The length 5 is explicit because a C string would end at the null. The literal is split
  // because "\034" would be read as one octal escape.
  const std::string conNulo("12\0" "34", 5);
  EXPECT_FALSE(generarHash(conNulo).has_value());
  auto h = generarHash("12");
  ASSERT_TRUE(h.has_value());
  // A check that stopped at the null would see "12" and accept it.
  EXPECT_FALSE(verificar(conNulo, *h));
}

TEST(Bcrypt, ComparacionConstanteEsIgualdadExacta) {
  struct Caso {
    const char* a;
    const char* b;
    bool iguales;
  };
  const Caso casos[] = {
      {"", "", true}, {"1234", "1234", true}, {"1234", "1235", false},
      {"1234", "12345", false}, {"12345", "1234", false}, {"", "0", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(igualesConstante(c.a, c.b), c.iguales);
  }
}

}  // namespace
}  // namespace tarvo::bcrypt
