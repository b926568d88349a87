// Order lines that lost their product name (or point at a product id that no
// longer exists) get it back from the catalogue or from the waiter orders.
#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/base_datos/migraciones.h"
#include "platform/texto.h"

namespace tarvo::bd {

namespace {

// Gate for the whole repair: a name counts as missing when it is NULL, blank or just a copy of the
// product id.
constexpr const char* kContarLineasSinNombre = R"(SELECT COUNT(*)
FROM Detalles_Pedido
WHERE TRIM(COALESCE(nombre_producto, '')) = '' OR nombre_producto = producto_id)";

// Oldest first, because a later order overwrites an earlier name for the same product id, so the
// newest name wins.
constexpr const char* kItemsComandas = R"(SELECT items_json
FROM Comandas_Externas
WHERE items_json IS NOT NULL AND items_json <> '' AND items_json <> '[]'
ORDER BY rowid)";

// The name is coalesced here so that it can be compared and written back as plain text, with NULL
// becoming an empty string.
constexpr const char* kLineasCandidatas = R"(SELECT d.id, d.producto_id, COALESCE(d.nombre_producto, '')
FROM Detalles_Pedido d
WHERE TRIM(COALESCE(d.nombre_producto, '')) = ''
   OR d.nombre_producto = d.producto_id
   OR NOT EXISTS (SELECT 1 FROM Productos p WHERE p.id = d.producto_id)
ORDER BY d.id)";

// By id first, then by a non-empty id_pos, then by a non-empty barcode.
constexpr const char* kProductoPorCodigo = R"(SELECT id, COALESCE(nombre, '')
FROM Productos
WHERE activo = 1
  AND (id = ?1 OR (COALESCE(id_pos, '') <> '' AND id_pos = ?1)
       OR (COALESCE(codigo_barras, '') <> '' AND codigo_barras = ?1))
ORDER BY CASE WHEN id = ?1 THEN 0 WHEN id_pos = ?1 THEN 1 ELSE 2 END, id
LIMIT 1)";

// With several products of one name the lowest id wins. SQLite's built-in lower folds ASCII
// letters only, so names differing in the case of an accented letter do not match.
constexpr const char* kProductoPorNombre = R"(SELECT id
FROM Productos
WHERE activo = 1 AND lower(trim(nombre)) = lower(trim(?))
ORDER BY id
LIMIT 1)";

constexpr const char* kActualizarLinea =
    "UPDATE Detalles_Pedido SET producto_id = ?, nombre_producto = ? WHERE id = ?";

// An absent key and a null both pass; only a value of another type fails.
bool textoOpcional(const nlohmann::json& o, const char* k) {
  auto it = o.find(k);
  return it == o.end() || it->is_null() || it->is_string();
}
bool numeroOpcional(const nlohmann::json& o, const char* k) {
  auto it = o.find(k);
  return it == o.end() || it->is_null() || it->is_number();
}

// A waiter order's item list, or nothing when the text is not such a list
// (a row that does not parse contributes no names).
std::optional<std::vector<std::pair<std::string, std::string>>> leerItems(const std::string& texto) {
  // The false argument turns parse exceptions off; bad text comes back as a discarded value.
  auto j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded() || !j.is_array()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& it : j) {
    // One malformed item rejects the whole list, so names are not taken from a half-understood
    // order.
    if (!it.is_object()) return std::nullopt;
    if (!textoOpcional(it, "producto_id") || !textoOpcional(it, "nombre") || !textoOpcional(it, "comentario") ||
        !numeroOpcional(it, "cantidad") || !numeroOpcional(it, "precio_unitario"))
      return std::nullopt;
    auto leer = [&](const char* k) {
      auto v = it.find(k);
      return v != it.end() && v->is_string() ? v->get<std::string>() : std::string();
    };
    // An absent or null field becomes an empty string, which the caller drops.
    items.emplace_back(leer("producto_id"), leer("nombre"));
  }
  return items;
}

struct Candidata {
  std::string id, productoId, nombre;
};

}  // namespace

// Names are sought by code in the active catalogue, then in the line itself, then in the waiter
// orders. A failed count or candidate read ends the repair quietly, and a failed update skips only
// its own line.
void repararNombresDetallesPedido(Enlace& con) {
  int64_t pendientes = 0;
  auto cuenta = con.consultarFila(kContarLineasSinNombre, {}, [&](const Fila& f) { pendientes = f.entero(0); });
  if (!cuenta || pendientes == 0) return;

  std::unordered_map<std::string, std::string> nombrePorProducto;
  (void)con.consultar(kItemsComandas, {}, [&](const Fila& f) {
    auto items = leerItems(f.texto(0));
    if (!items) return;
    for (auto& [pid, nombre] : *items) {
      std::string p = recortar(pid), n = recortar(nombre);
      // A name equal to its id tells nothing, so it must not enter the map.
      if (!p.empty() && !n.empty() && p != n) nombrePorProducto[p] = n;
    }
  });

  // Collected before any update, so that no row of Detalles_Pedido changes while the SELECT over
  // it is still stepping.
  std::vector<Candidata> lineas;
  if (!con.consultar(kLineasCandidatas, {}, [&](const Fila& f) {
        lineas.push_back({f.texto(0), f.texto(1), f.texto(2)});
      }))
    return;

  for (const Candidata& l : lineas) {
    const std::string pid = recortar(l.productoId);
    std::string nuevoId, nuevoNombre;
    bool hallado = false;
    (void)con.consultarFila(kProductoPorCodigo, {pid}, [&](const Fila& f) {
      // A catalogue product without a name is no hit: the line then goes through the search by
      // name.
      if (f.texto(1).empty()) return;
      nuevoId = f.texto(0);
      nuevoNombre = f.texto(1);
      hallado = true;
    });
    if (!hallado) {
      std::string nombre = recortar(l.nombre);
      if (nombre.empty() || nombre == pid) {
        if (auto it = nombrePorProducto.find(pid); it != nombrePorProducto.end()) nombre = it->second;
      }
      // The id stays, trimmed, unless the name leads to a product. Line "A1" named "A1", with
      // "Arepa" for A1 in the orders and product "7" called "arepa", ends as id "7" and name
      // "Arepa".
      nuevoId = pid;
      if (!nombre.empty() && nombre != pid) {
        (void)con.consultarFila(kProductoPorNombre, {nombre}, [&](const Fila& f) { nuevoId = f.texto(0); });
      }
      nuevoNombre = nombre;
    }
    // An empty result never replaces the stored name. The id may still change alone, as when " 5"
    // becomes "5", and the old name is then written back unchanged.
    const bool cambiaNombre = !nuevoNombre.empty() && nuevoNombre != l.nombre;
    if (cambiaNombre || nuevoId != l.productoId)
      (void)con.ejecutar(kActualizarLinea, {nuevoId, cambiaNombre ? nuevoNombre : l.nombre, l.id});
  }
}

}  // namespace tarvo::bd
