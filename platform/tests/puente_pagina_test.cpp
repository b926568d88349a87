// How the bridge serves the page's files: the stored form the browser
// accepts, and caching only for the hashed assets.
#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/aleatorio.h"
#include "platform/puente/codificacion.h"
#include "platform/puente/servidor.h"

namespace tarvo::puente {
namespace {

// Checks the choice among a file's stored forms twice: by calling elegirForma directly, then
// through complete answers from a running server. Brotli is preferred to gzip and gzip to the
// plain text, and a form is used only if the file has it and the browser accepts it. Encoding
// names match whole and in any case, so "brotli" is not "br", and a weight of zero refuses a form
// while 0.5 still allows it.
TEST(CodificacionTest, EligeLaFormaQueElNavegadorAcepta) {
  const ArchivoPagina todo{"/a.js", "plano", "BR", "GZ"};
  // The empty braces hold the brotli place, so the gzip form lands in the fourth field.
  const ArchivoPagina soloGzip{"/b.js", "plano", {}, "GZ"};
  const ArchivoPagina sinFormas{"/c.png", "plano"};
  struct Caso {
    const ArchivoPagina* archivo;
    const char* aceptadas;
    const char* datos;
  } casos[] = {
      {&todo, "gzip, deflate, br, zstd", "BR"},  // Chromium
      {&todo, "gzip, deflate, br", "BR"},
      {&todo, "gzip", "GZ"},
      {&todo, "BR;q=1.0", "BR"},
      {&todo, "br;q=0, gzip", "GZ"},
      {&todo, "br; q=0.000, gzip;q=0", "plano"},
      {&todo, "br;q=0.5", "BR"},
      {&todo, "brotli, xgzip", "plano"},
      {&todo, "", "plano"},
      {&soloGzip, "br, gzip", "GZ"},
      {&sinFormas, "br, gzip", "plano"},
  };
  for (const auto& c : casos) EXPECT_EQ(elegirForma(*c.archivo, c.aceptadas).datos, c.datos) << c.aceptadas;
}

TEST(PaginaServidaTest, MandaLaFormaGuardadaYSoloLosRecursosSeGuardanEnCache) {
  const ArchivoPagina pagina[] = {{"/index.html", "<p>hola</p>", "HTML-BR", "HTML-GZ"},
                                  {"/assets/app-1a2b.js", "js", "JS-BR", "JS-GZ"}};
  RegistroOperaciones ops;
  ops.agregar("Uno", [] { return 1; });
  OpcionesServidor o;
  o.puerto = 0;
  o.secreto = secretoAleatorioHex(32);
  // Declared after the page and the registry, so it is destroyed before them.
  ServidorPuente srv(ops, pagina, o);
  ASSERT_TRUE(srv.iniciar());
  httplib::Client cli("127.0.0.1", srv.puerto());
  // The stored forms here are plain marker texts, not compressed data, so httplib must hand over
  // the bytes as they were sent.
  cli.set_decompress(false);
  struct Caso {
    const char* ruta;
    const char* aceptadas;
    const char* cuerpo;
    const char* codificacion;
    const char* cache;
  } casos[] = {
      {"/", "gzip, deflate, br", "HTML-BR", "br", "no-store"},
      {"/index.html", "gzip", "HTML-GZ", "gzip", "no-store"},
      {"/assets/app-1a2b.js", "br", "JS-BR", "br", "public, max-age=31536000, immutable"},
      {"/assets/app-1a2b.js", "identity", "js", "", "public, max-age=31536000, immutable"},
  };
  for (const auto& c : casos) {
    auto r = cli.Get(c.ruta, {{"Accept-Encoding", c.aceptadas}});
    ASSERT_TRUE(r) << c.ruta;
    EXPECT_EQ(r->body, c.cuerpo) << c.ruta << " " << c.aceptadas;
    // get_header_value gives an empty text for an absent header, which is what the "identity" row
    // expects.
    EXPECT_EQ(r->get_header_value("Content-Encoding"), c.codificacion) << c.ruta << " " << c.aceptadas;
    EXPECT_EQ(r->get_header_value("Cache-Control"), c.cache) << c.ruta;
    // The same path gives different bytes depending on Accept-Encoding, so a cache must keep them
    // apart; the plain form carries the header too.
    EXPECT_EQ(r->get_header_value("Vary"), "Accept-Encoding") << c.ruta;
  }
  // A call's small JSON result goes out as is, whatever the browser accepts.
  auto r = cli.Post("/api/Uno", {{"X-Tarvo-Secreto", srv.secreto()}, {"Accept-Encoding", "gzip, deflate, br"}}, "[]",
                    "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "1");
  EXPECT_EQ(r->get_header_value("Content-Encoding"), "");
  // A call's result must not be reused from a cache, unlike the hashed assets above.
  EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
}

}  // namespace
}  // namespace tarvo::puente
