#pragma once
// Drawn pages recorded by a capture spooler of the test's own: its folder,
// its documents read back, and a renderer on an open document.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/impresion/cola_captura.h"
#include "printing/dibujo/renderer.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"

namespace tarvo::pruebas {

inline std::string leerArchivo(const std::filesystem::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct Captura {
  explicit Captura(std::vector<std::string> impresoras = {"caja"}, std::string fallos = "", int dpi = 0, int ancho = 0)
      : cola({dir.ruta(), std::move(impresoras), impresion::analizarFallosCaptura(fallos), dpi, ancho}) {}

  std::string ruta(int n, const char* extension) const {
    char nombre[16];
    std::snprintf(nombre, sizeof nombre, "%06d", n);
    return (dir.ruta() / (std::string(nombre) + extension)).string();
  }
  nlohmann::json documento(int n) const { return nlohmann::json::parse(leerArchivo(ruta(n, ".json"))); }
  std::string pdf(int n) const { return leerArchivo(ruta(n, ".pdf")); }
  std::string raw(int n) const { return leerArchivo(ruta(n, ".raw")); }
  // The names in the folder, sorted.
  std::vector<std::string> archivos() const {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(dir.ruta())) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }

  CarpetaTemporal dir;
  impresion::ColaCaptura cola;
};

// One open document on `captura`'s "caja" with a renderer on it.
struct Hoja {
  explicit Hoja(Captura& c, long long escala = 100, long long izq = 0, long long der = 10) : captura(&c) {
    auto d = c.cola.abrirDispositivo("caja");
    EXPECT_TRUE(d);
    dc = std::move(*d);
    EXPECT_TRUE(dc->iniciarDocumento("prueba"));
    dc->iniciarPagina();
    r = NewGDITicketRenderer(*dc, "Arial", escala, izq, der);
  }
  // Ends the page and the document; the recorded calls.
  nlohmann::json terminar() {
    dc->terminarPagina();
    auto fin = dc->terminarDocumento({r->dpiY, r->pageWidth, r->curY});
    EXPECT_TRUE(fin) << (fin ? "" : fin.error().mensaje);
    return ops();
  }
  nlohmann::json ops() const { return captura->documento(1)["ops"]; }

  Captura* captura = nullptr;
  std::unique_ptr<DispositivoDibujo> dc;
  std::unique_ptr<GDITicketRenderer> r;
};

// The calls of one kind, in order.
inline std::vector<nlohmann::json> opsDe(const nlohmann::json& ops, const std::string& tipo) {
  std::vector<nlohmann::json> r;
  for (const auto& o : ops)
    if (o["op"] == tipo) r.push_back(o);
  return r;
}

inline std::vector<std::string> textosDe(const nlohmann::json& ops) {
  std::vector<std::string> r;
  for (const auto& o : opsDe(ops, "text")) r.push_back(o["text"]);
  return r;
}

// Runs a tool in `dir` to its end; its standard output.
inline std::string correrHerramienta(std::vector<std::string> argv, const CarpetaTemporal& dir) {
  using namespace std::chrono_literals;
  Proceso p(std::move(argv), {}, dir.ruta().string());
  auto codigo = p.esperar(30s);
  EXPECT_TRUE(codigo && *codigo == 0) << p.stderrTexto();
  return p.stdoutTexto();
}

}  // namespace tarvo::pruebas
