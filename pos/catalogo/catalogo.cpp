#include "pos/catalogo/catalogo.h"

#include <string>
#include <unordered_map>

#include "pos/base_datos_pos.h"
#include "pos/catalogo/listas_precios.h"
#include "platform/registro.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kContarProductos = "SELECT COUNT(*), IFNULL(SUM(activo = 1), 0) FROM Productos";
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

// Returns how many products are active now.
int64_t rescatarSiTodosInactivos(bd::Enlace& c) {
  int64_t total = 0, activos = 0;
  (void)c.consultarFila(kContarProductos, {}, [&](const bd::Fila& f) {
    total = f.entero(0);
    activos = f.entero(1);
  });
  if (total == 0 || activos > 0) return activos;
  (void)c.ejecutar(kReactivarTodos);
  logf("[Catálogo] Rescate anti-caídas: {} productos locales reactivados automáticamente", total);
  return total;
}

// One pass over every price row, before the products are read.
std::unordered_map<std::string, PreciosProducto> preciosPorProducto(bd::Enlace& c, int64_t productos) {
  std::unordered_map<std::string, PreciosProducto> precios;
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
std::vector<std::string> notasPreparacion(const std::string& texto) {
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

}  // namespace

Resultado<std::vector<ProductoPOS>> ObtenerCatalogo(App& app) {
  auto db = baseDatos(app);
  if (!db) return fallo(db.error());
  auto c = (*db)->prestar();
  if (!c) return fallo(c.error().envolver("error consultando productos"));

  const int64_t activos = rescatarSiTodosInactivos(*c);
  auto precios = preciosPorProducto(*c, activos);

  std::vector<ProductoPOS> productos;
  productos.reserve(static_cast<std::size_t>(activos));
  auto r = c->consultar(kProductosActivos, {}, [&](const bd::Fila& f) {
    if (f.esNulo(0)) return;
    ProductoPOS p;
    p.producto_id = f.texto(0);
    p.nombre = f.texto(1);
    p.codigo_barras = f.texto(2);
    p.precio_venta = f.real(3);
    p.precio_modificable = f.logico(4);
    p.aplica_listas_precios = f.logico(5);
    p.notas_preparacion = notasPreparacion(f.texto(6));
    p.grupo_similar = f.texto(8);
    if (auto it = precios.find(p.producto_id); it != precios.end()) {
      p.precios_listas = std::move(it->second.listas);
      p.precios_minimos = std::move(it->second.minimos);
    }
    productos.push_back(std::move(p));
  });
  if (!r) return fallo(r.error().envolver("error consultando productos"));
  return productos;
}

}  // namespace tarvo::pos
