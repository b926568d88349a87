#include "pos/catalogo/catalogo.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "pos/base_datos_pos.h"
#include "pos/catalogo/listas_precios.h"
#include "platform/puente/escritor_json.h"
#include "platform/registro.h"

namespace tarvo::pos {

namespace {

// Stops at the first active row; the highest rowid bounds how many there are.
constexpr std::string_view kHayActivos =
    "SELECT EXISTS (SELECT 1 FROM Productos WHERE activo = 1), IFNULL(MAX(rowid), 0) FROM Productos";
constexpr std::string_view kContarProductos = "SELECT COUNT(*) FROM Productos";
constexpr int64_t kMaxReserva = 100000;
constexpr std::string_view kReactivarTodos = "UPDATE Productos SET activo = 1";

constexpr std::string_view kPreciosPorLista =
    "SELECT producto_id, lista_precio_id, precio, cantidad_minima FROM Productos_Precios ORDER BY rowid";

constexpr std::string_view kProductosActivos =
    "SELECT id, nombre, codigo_barras, precio_venta, precio_modificable, IFNULL(aplica_listas_precios, 1), "
    "IFNULL(notas_preparacion, '[]'), NULL AS stock, IFNULL(grupo_similar, '') FROM Productos WHERE activo = 1 "
    "ORDER BY rowid";

struct PreciosProducto {
  std::map<std::string, double> listas;
  std::map<std::string, double> minimos;
};

// Returns how many products to make room for (every row is counted only when
// none is active).
int64_t rescatarSiTodosInactivos(bd::Enlace& c) {
  bool hayActivos = false;
  int64_t cota = 0;
  (void)c.consultarFila(kHayActivos, {}, [&](const bd::Fila& f) {
    hayActivos = f.logico(0);
    cota = f.entero(1);
  });
  // Rowids freed by deletions are not reused: the bound is only a reserve size.
  if (hayActivos) return std::min<int64_t>(cota, kMaxReserva);
  int64_t total = 0;
  (void)c.consultarFila(kContarProductos, {}, [&](const bd::Fila& f) { total = f.entero(0); });
  if (total == 0) return 0;
  (void)c.ejecutar(kReactivarTodos);
  logf("[Catálogo] Rescate anti-caídas: {} productos locales reactivados automáticamente", total);
  return std::min(total, kMaxReserva);
}

// Looked up by the row's own text, without a copy.
struct HashTexto {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using PreciosPorProducto = std::unordered_map<std::string, PreciosProducto, HashTexto, std::equal_to<>>;

// One pass over every price row, before the products are read.
PreciosPorProducto preciosPorProducto(bd::Enlace& c, int64_t productos) {
  PreciosPorProducto precios;
  precios.reserve(static_cast<std::size_t>(productos));
  auto r = c.consultar(kPreciosPorLista, {}, [&](const bd::Fila& f) {
    if (f.esNulo(0) || f.esNulo(1)) return;
    auto& p = precios[f.texto(0)];
    std::string lista = f.texto(1);
    if (!f.esNulo(3) && esCantidadMinima(f.real(3))) p.minimos[lista] = f.real(3);
    p.listas[std::move(lista)] = f.real(2);
  });
  // Without the price rows the catalogue still sells at base prices.
  if (!r) {
    logf("[Catálogo] No se pudieron leer los precios por lista: {}", r.error().mensaje);
    precios.clear();
  }
  return precios;
}

// A JSON list of texts; anything else (plain text, null, other values) is none.
std::vector<std::string> notasPreparacion(std::string_view texto) {
  if (texto.empty() || texto == "[]") return {};
  auto j = nlohmann::json::parse(texto, nullptr, false);
  std::vector<std::string> notas;
  if (!j.is_array()) return notas;
  for (const auto& e : j) {
    if (!e.is_string()) return {};
    notas.push_back(e.get<std::string>());
  }
  return notas;
}

// `alEmpezar` with how many products to make room for, then `porProducto` with
// every active product row (never one without id) and its list prices, or null.
template <class A, class F>
Resultado<void> recorrerCatalogo(App& app, A alEmpezar, F porProducto) {
  auto db = baseDatos(app);
  if (!db) return fallo(db.error());
  auto c = (*db)->prestar();
  if (!c) return fallo(c.error().envolver("error consultando productos"));

  const int64_t activos = rescatarSiTodosInactivos(*c);
  auto precios = preciosPorProducto(*c, activos);
  alEmpezar(activos);
  auto r = c->consultar(kProductosActivos, {}, [&](const bd::Fila& f) {
    if (f.esNulo(0)) return;
    auto it = precios.find(f.vista(0));
    porProducto(f, it == precios.end() ? nullptr : &it->second);
  });
  if (!r) return fallo(r.error().envolver("error consultando productos"));
  return {};
}

// Members in a document's order (by key); the two maps only when not empty.
void escribirProducto(puente::EscritorJson& w, const bd::Fila& f, const PreciosProducto* precios) {
  auto porLista = [&](std::string_view k, const std::map<std::string, double>& m) {
    if (m.empty()) return;
    w.clave(k);
    w.abrirObjeto();
    for (const auto& [lista, valor] : m) {
      w.clave(lista);
      w.numero(valor);
    }
    w.cerrarObjeto();
  };
  w.abrirObjeto();
  w.campoLogico("aplica_listas_precios", f.logico(5));
  w.campoTexto("codigo_barras", f.vista(2));
  w.campoTexto("grupo_similar", f.vista(8));
  w.campoTexto("nombre", f.vista(1));
  w.clave("notas_preparacion");
  w.textos(notasPreparacion(f.vista(6)));
  w.campoLogico("precio_modificable", f.logico(4));
  w.campoNumero("precio_venta", f.real(3));
  if (precios) {
    porLista("precios_listas", precios->listas);
    porLista("precios_minimos", precios->minimos);
  }
  w.campoTexto("producto_id", f.vista(0));
  w.clave("stock");
  w.nulo();
  w.cerrarObjeto();
}

}  // namespace

Resultado<puente::TextoJson> ObtenerCatalogoTexto(App& app) {
  puente::TextoJson r;
  puente::EscritorJson w(r.texto);
  w.abrirLista();
  // About what a product with two list prices takes.
  auto reservar = [&](int64_t activos) { r.texto.reserve(static_cast<std::size_t>(activos) * 320); };
  auto hecho = recorrerCatalogo(app, reservar, [&](const bd::Fila& f, const PreciosProducto* precios) {
    escribirProducto(w, f, precios);
  });
  if (!hecho) return fallo(hecho.error());
  w.cerrarLista();
  return r;
}

Resultado<std::vector<ProductoPOS>> ObtenerCatalogo(App& app) {
  std::vector<ProductoPOS> productos;
  auto reservar = [&](int64_t activos) { productos.reserve(static_cast<std::size_t>(activos)); };
  auto hecho = recorrerCatalogo(app, reservar, [&](const bd::Fila& f, PreciosProducto* precios) {
    ProductoPOS p;
    p.producto_id = f.texto(0);
    p.nombre = f.texto(1);
    p.codigo_barras = f.texto(2);
    p.precio_venta = f.real(3);
    p.precio_modificable = f.logico(4);
    p.aplica_listas_precios = f.logico(5);
    p.notas_preparacion = notasPreparacion(f.texto(6));
    p.grupo_similar = f.texto(8);
    if (precios) {
      p.precios_listas = std::move(precios->listas);
      p.precios_minimos = std::move(precios->minimos);
    }
    productos.push_back(std::move(p));
  });
  if (!hecho) return fallo(hecho.error());
  return productos;
}

}  // namespace tarvo::pos
