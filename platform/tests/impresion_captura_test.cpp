// The capture backend: the files test tools read, numbering under
// concurrency, and the steps made to fail.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/impresion/cola_captura.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::impresion {
namespace {

std::string leer(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::set<std::string> archivos(const std::filesystem::path& carpeta) {
  std::set<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(carpeta)) r.insert(e.path().filename().string());
  return r;
}

TEST(ColaCaptura, DocumentosYSusArchivos) {
  pruebas::CarpetaTemporal dir;
  ColaCaptura cola({dir.ruta(), {"Cocina", "../caja/1"}, {}});
  EXPECT_EQ(cola.destinos(), (std::vector<std::string>{"Cocina", "../caja/1"}));
  ASSERT_TRUE(cola.imprimirRaw("Cocina", std::string("\x1B\x40\0fin", 6)));
  ASSERT_TRUE(cola.imprimirRaw("../caja/1", ""));
  EXPECT_EQ(archivos(dir.ruta()), (std::set<std::string>{"000001.raw", "000001.json", "000002.raw", "000002.json"}));
  EXPECT_EQ(leer(dir.ruta() / "000001.raw"), std::string("\x1B\x40\0fin", 6));
  EXPECT_EQ(leer(dir.ruta() / "000001.json"),
            R"({"printer":"Cocina","doc_name":"Tarvo Receipt","datatype":"RAW","pages":1})");
  EXPECT_EQ(nlohmann::json::parse(leer(dir.ruta() / "000002.json"))["printer"], "../caja/1");

  auto r = cola.imprimirRaw("Barra", "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "no se pudo abrir la impresora 'Barra': la impresora no existe");
  EXPECT_EQ(archivos(dir.ruta()).size(), 4u);
}

TEST(ColaCaptura, NumeracionConTareasALaVez) {
  pruebas::CarpetaTemporal dir;
  ColaCaptura cola({dir.ruta(), {"a", "b"}, {}});
  std::vector<std::thread> tareas;
  for (int i = 0; i < 8; ++i)
    tareas.emplace_back([&, i] {
      for (int k = 0; k < 25; ++k) EXPECT_TRUE(cola.imprimirRaw(i % 2 ? "a" : "b", std::string(100, char('0' + i))));
    });
  for (auto& t : tareas) t.join();
  auto nombres = archivos(dir.ruta());
  ASSERT_EQ(nombres.size(), 400u);
  for (int n = 1; n <= 200; ++n) {
    char base[8];
    std::snprintf(base, sizeof base, "%06d", n);
    ASSERT_TRUE(nombres.count(std::string(base) + ".json")) << base;
    // Each document is whole: one writer's bytes only.
    auto datos = leer(dir.ruta() / (std::string(base) + ".raw"));
    ASSERT_EQ(datos.size(), 100u);
    EXPECT_EQ(datos, std::string(100, datos[0]));
  }
}

TEST(ColaCaptura, PasosQueFallan) {
  struct Caso {
    const char* reglas;
    std::vector<bool> exitos;  // of consecutive documents to "caja"
    const char* error;         // the first failure's text
  } casos[] = {
      {"caja:open", {false, false}, "no se pudo abrir la impresora 'caja': fallo simulado"},
      {"caja:startdoc", {false}, "no se pudo iniciar la impresión en 'caja': fallo simulado"},
      {"caja:write", {false}, "error enviando datos a la impresora 'caja': fallo simulado"},
      {"caja:write@2", {true, false, true}, "error enviando datos a la impresora 'caja': fallo simulado"},
      {" caja:open@1 , caja:open@3", {false, true, false, true}, "no se pudo abrir la impresora 'caja': fallo simulado"},
      // Another printer's rule, the drawn-page kinds and entries that do not parse touch nothing here.
      {"cocina:open,caja:gdi-open,caja:gdi-startdoc,caja:gdi-enddoc,caja:tinta,caja:write@0,caja", {true, true}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.reglas);
    pruebas::CarpetaTemporal dir;
    ColaCaptura cola({dir.ruta(), {"caja", "cocina"}, analizarFallosCaptura(c.reglas)});
    std::string primerError;
    std::size_t exitos = 0;
    for (std::size_t i = 0; i < c.exitos.size(); ++i) {
      auto r = cola.imprimirRaw("caja", "x");
      EXPECT_EQ(bool(r), c.exitos[i]) << "documento " << i + 1;
      if (r) ++exitos;
      if (!r && primerError.empty()) primerError = r.error().mensaje;
    }
    EXPECT_EQ(primerError, c.error);
    // A failed document leaves no files, and numbering has no gaps.
    EXPECT_EQ(archivos(dir.ruta()).size(), 2 * exitos);
    if (exitos) {
      EXPECT_TRUE(std::filesystem::exists(dir.ruta() / "000001.json"));
    }
  }
}

TEST(ColaCaptura, ReglasDeFallo) {
  auto reglas = analizarFallosCaptura("caja:gdi-open,Mi:Impresora:gdi-enddoc@3,x:write@k,:open,sin-tipo");
  ASSERT_EQ(reglas.size(), 2u);
  EXPECT_EQ(reglas[0].impresora, "caja");
  EXPECT_EQ(reglas[0].paso, PasoCaptura::GdiAbrir);
  EXPECT_EQ(reglas[0].vez, 0);
  EXPECT_EQ(reglas[1].impresora, "Mi:Impresora");
  EXPECT_EQ(reglas[1].paso, PasoCaptura::GdiTerminarDocumento);
  EXPECT_EQ(reglas[1].vez, 3);
  // The drawn pages count their own steps.
  ColaCaptura cola({{}, {"Mi:Impresora"}, reglas});
  EXPECT_FALSE(cola.fallaAhora("Mi:Impresora", PasoCaptura::GdiTerminarDocumento));
  EXPECT_FALSE(cola.fallaAhora("Mi:Impresora", PasoCaptura::GdiTerminarDocumento));
  EXPECT_TRUE(cola.fallaAhora("Mi:Impresora", PasoCaptura::GdiTerminarDocumento));
  EXPECT_FALSE(cola.fallaAhora("Mi:Impresora", PasoCaptura::GdiTerminarDocumento));
}

}  // namespace
}  // namespace tarvo::impresion
