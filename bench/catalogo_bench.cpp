// The sale counter's catalogue load: ObtenerCatalogo over 50,000 active
// products with two per-list prices each, up to the JSON text the bridge
// sends, beside a bare C API read of the same rows, alone and writing the
// same text.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <unordered_map>

#include "bench/saltar.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "platform/puente/escritor_json.h"
#include "platform/puente/operaciones.h"
#include "pos/operaciones.h"
#include "tests_comun/carpeta_temporal.h"

namespace {

using namespace tarvo;

constexpr int kProductos = 50000;

// The file once per run: 50,000 products, a tenth with preparation notes,
// and their prices in two lists (one with a volume minimum).
const std::string& archivoCatalogo() {
  // Both statics are built once and dir comes first, because the path is made inside it and the
  // folder must outlive the readers of the file.
  static pruebas::CarpetaTemporal dir;
  // Runs on the first call only. A failed step yields an empty path, which is kept for the rest of
  // the run, and each benchmark tests for it and skips.
  static const std::string ruta = [] {
    const std::string r = dir / "tarvo_pos.db";
    auto db = bd::InitDB(r);
    if (!db) return std::string();
    auto tx = (*db)->transaccion();
    if (!tx) return std::string();
    // Prices cycle every 40 products, from 1.5 to 40.5, with the 'mayor' list 0.25 below and
    // 'detal' 0.25 above: product 41 costs 2.5, 2.25 and 2.75. Products 0, 10, 20 and so on carry
    // two notes, 5,000 in all; the rest hold an empty JSON list.
    for (int i = 0; i < kProductos; ++i) {
      const std::string id = "prod-" + std::to_string(i);
      (void)tx->ejecutar(
          "INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, precio_modificable, activo, "
          "notas_preparacion, grupo_similar) VALUES (?, ?, ?, ?, 0, 1, ?, '')",
          {id, "Producto de prueba número " + std::to_string(i), std::to_string(7590000000000LL + i), 1.5 + i % 40,
           i % 10 == 0 ? R"(["Sin cebolla","Bien cocido"])" : "[]"});
      (void)tx->ejecutar("INSERT INTO Productos_Precios (id, producto_id, lista_precio_id, precio, cantidad_minima) "
                         "VALUES (?, ?, 'mayor', ?, 6), (?, ?, 'detal', ?, NULL)",
                         {id + "-m", id, 1.25 + i % 40, id + "-d", id, 1.75 + i % 40});
    }
    if (!tx->confirmar()) return std::string();
    (*db)->cerrar();
    return r;
  }();
  return ruta;
}

void BM_ObtenerCatalogo50k(benchmark::State& state) {
  const std::string& ruta = archivoCatalogo();
  auto db = bd::InitDB(ruta);
  if (ruta.empty() || !db) return tarvo::bench::saltar(state, "no se pudo preparar la base");
  // The App and its registered operations are set up before the loop, so a round times just the
  // call and its text.
  App app(nullptr, nullptr);
  app.fijarDb(*db);
  puente::RegistroOperaciones ops;
  registrarOperacionesPos(ops, app);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // As the bridge answers the call.
    auto r = ops.llamarTexto("ObtenerCatalogo", puente::Json::array());
    // At least 100 bytes a product, 5,000,000 in total, are demanded, so a short or empty answer
    // cannot pass for a fast one.
    if (!r || r->size() < kProductos * 100) return state.SkipWithError("catálogo incompleto");
    bytes = r->size();
    benchmark::DoNotOptimize(r->data());
  }
  // The same counter is set by the C API benchmark that writes the text, so the two sizes can be
  // compared.
  state.counters["bytes_json"] = static_cast<double>(bytes);
  (*db)->cerrar();
}
BENCHMARK(BM_ObtenerCatalogo50k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The physical floor: the same two reads stepped on one connection, every
// column fetched, nothing built.
void BM_CatalogoCApi50k(benchmark::State& state) {
  const std::string& ruta = archivoCatalogo();
  sqlite3* c = nullptr;
  // With an empty path the open is not tried and c stays null, which sqlite3_close accepts.
  if (ruta.empty() || sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "no se pudo abrir la base");
  }
  const char* consultas[] = {
      "SELECT producto_id, lista_precio_id, precio, cantidad_minima FROM Productos_Precios ORDER BY rowid",
      "SELECT id, nombre, codigo_barras, precio_venta, precio_modificable, IFNULL(aplica_listas_precios, 1), "
      "IFNULL(notas_preparacion, '[]'), NULL AS stock, IFNULL(grupo_similar, '') FROM Productos WHERE activo = 1 "
      "ORDER BY rowid",
  };
  sqlite3_stmt* s[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
    if (sqlite3_prepare_v2(c, consultas[i], -1, &s[i], nullptr) != SQLITE_OK) {
      sqlite3_close(c);
      return tarvo::bench::saltar(state, "no se pudo preparar la consulta");
    }
  for (auto _ : state) {
    std::size_t suma = 0;
    for (sqlite3_stmt* q : s) {
      while (sqlite3_step(q) == SQLITE_ROW) {
        for (int col = 0; col < sqlite3_column_count(q); ++col) {
          // Text is read by length and pointer; numbers and NULLs go through the double reader,
          // which gives 0.0 for a NULL such as the stock column.
          if (sqlite3_column_type(q, col) == SQLITE_TEXT) {
            suma += static_cast<std::size_t>(sqlite3_column_bytes(q, col));
            benchmark::DoNotOptimize(sqlite3_column_text(q, col));
          } else {
            benchmark::DoNotOptimize(sqlite3_column_double(q, col));
          }
        }
      }
      sqlite3_reset(q);
    }
    benchmark::DoNotOptimize(suma);
  }
  for (sqlite3_stmt* q : s) sqlite3_finalize(q);
  sqlite3_close(c);
}
BENCHMARK(BM_CatalogoCApi50k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same reads on one connection, written into the same text: prices
// gathered by product, then each product row written as it is stepped.
void BM_CatalogoCApiTexto50k(benchmark::State& state) {
  const std::string& ruta = archivoCatalogo();
  sqlite3* c = nullptr;
  if (ruta.empty() || sqlite3_open_v2(ruta.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "no se pudo abrir la base");
  }
  sqlite3_stmt* precios = nullptr;
  sqlite3_stmt* productos = nullptr;
  sqlite3_prepare_v2(c, "SELECT producto_id, lista_precio_id, precio, cantidad_minima FROM Productos_Precios", -1,
                     &precios, nullptr);
  sqlite3_prepare_v2(c,
                     "SELECT id, nombre, codigo_barras, precio_venta, precio_modificable, "
                     "IFNULL(aplica_listas_precios, 1), IFNULL(notas_preparacion, '[]'), IFNULL(grupo_similar, '') "
                     "FROM Productos WHERE activo = 1 ORDER BY rowid",
                     -1, &productos, nullptr);
  // A failed prepare leaves its statement null, so the pointers stand in for both result codes.
  if (!precios || !productos) {
    sqlite3_close(c);
    return tarvo::bench::saltar(state, "no se pudo preparar la consulta");
  }
  // The view points into SQLite's memory and lasts only until the statement is stepped or reset,
  // so whatever must live longer is copied into a string. A NULL column comes out as an empty
  // view.
  auto texto = [](sqlite3_stmt* s, int col) {
    return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
  };
  struct Precios {
    // Ordered maps, so the lists come out by name, 'detal' before 'mayor'.
    std::map<std::string, double> listas, minimos;
  };
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::unordered_map<std::string, Precios> porProducto;
    porProducto.reserve(kProductos);
    while (sqlite3_step(precios) == SQLITE_ROW) {
      auto& p = porProducto[std::string(texto(precios, 0))];
      std::string lista(texto(precios, 1));
      // A NULL or a minimum under 2 is left out: 'mayor' with 6 gets an entry and 'detal' with
      // NULL gets none. This must come before the next assignment, which moves the name away.
      if (sqlite3_column_type(precios, 3) != SQLITE_NULL && sqlite3_column_double(precios, 3) >= 2)
        p.minimos[lista] = sqlite3_column_double(precios, 3);
      p.listas[std::move(lista)] = sqlite3_column_double(precios, 2);
    }
    sqlite3_reset(precios);
    std::string salida;
    // Room for 320 bytes a product, 16,000,000 in all, taken once to spare the string repeated
    // growth.
    salida.reserve(static_cast<std::size_t>(kProductos) * 320);
    tarvo::puente::EscritorJson w(salida);
    auto mapa = [&](const char* k, const std::map<std::string, double>& m) {
      // An empty map leaves its member out altogether instead of writing an empty object.
      if (m.empty()) return;
      w.clave(k);
      w.abrirObjeto();
      for (const auto& [lista, v] : m) {
        w.clave(lista);
        w.numero(v);
      }
      w.cerrarObjeto();
    };
    w.abrirLista();
    while (sqlite3_step(productos) == SQLITE_ROW) {
      w.abrirObjeto();
      // Members are written by hand in alphabetical order from here to stock; a new one has to be
      // slotted into its place to keep that order.
      w.clave("aplica_listas_precios");
      w.logico(sqlite3_column_int(productos, 5) != 0);
      w.clave("codigo_barras");
      w.texto(texto(productos, 2));
      w.clave("grupo_similar");
      w.texto(texto(productos, 7));
      w.clave("nombre");
      w.texto(texto(productos, 1));
      w.clave("notas_preparacion");
      const std::string_view notas = texto(productos, 6);
      w.abrirLista();
      // Nine products in ten have no notes and skip the parser. For the others it runs with
      // exceptions off, and only elements that are strings are written.
      if (notas != "[]")
        for (const auto& n : tarvo::puente::Json::parse(notas, nullptr, false))
          if (n.is_string()) w.texto(n.get_ref<const std::string&>());
      w.cerrarLista();
      w.clave("precio_modificable");
      w.logico(sqlite3_column_int(productos, 4) != 0);
      w.clave("precio_venta");
      w.numero(sqlite3_column_double(productos, 3));
      // A product with no price rows is written without either price member.
      if (auto it = porProducto.find(std::string(texto(productos, 0))); it != porProducto.end()) {
        mapa("precios_listas", it->second.listas);
        mapa("precios_minimos", it->second.minimos);
      }
      w.clave("producto_id");
      w.texto(texto(productos, 0));
      w.clave("stock");
      w.nulo();
      w.cerrarObjeto();
    }
    sqlite3_reset(productos);
    w.cerrarLista();
    bytes = salida.size();
    benchmark::DoNotOptimize(salida.data());
  }
  state.counters["bytes_json"] = static_cast<double>(bytes);
  sqlite3_finalize(precios);
  sqlite3_finalize(productos);
  sqlite3_close(c);
}
BENCHMARK(BM_CatalogoCApiTexto50k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
