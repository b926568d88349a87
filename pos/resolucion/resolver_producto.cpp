/*
 * Settles a line's product by running look-ups from the strictest to the loosest and returning at
 * the first hit. The App overload only borrows a connection and hands over to the other one;
 * without a connection it gives the answer that a search with no match would give.
 */
#include "pos/resolucion/resolver_producto.h"

#include <optional>

#include "core/app/app.h"
#include "platform/texto.h"

namespace tarvo::pos {

namespace {

// LOWER folds ASCII letters only: "ÁNGEL" is not "ángel". The waiters'
// intake depends on these very answers; do not fold in C++.
constexpr std::string_view kPorNombre =
    "SELECT id, nombre FROM Productos WHERE LOWER(TRIM(nombre)) = LOWER(TRIM(?)) AND activo = 1 LIMIT 1";
// The inner % takes whatever stands there, so "cocteles" and "cócteles" both match, and so does a
// capital Ó, which LOWER leaves as it is.
constexpr std::string_view kPromo2x1 =
    "SELECT id, nombre FROM Productos WHERE LOWER(TRIM(nombre)) LIKE 'promo c%cteles 2x1%' AND activo = 1 LIMIT 1";

std::optional<ProductoResuelto> primero(bd::Enlace& c, std::string_view sql, std::initializer_list<bd::Valor> args) {
  ProductoResuelto p;
  auto r = c.consultarFila(sql, args, [&](const bd::Fila& f) { p = {f.texto(0), f.texto(1)}; });
  if (!r || !*r) return std::nullopt;
  return p;
}

bool empiezaCon(std::string_view s, std::string_view prefijo) { return s.substr(0, prefijo.size()) == prefijo; }

std::string minusculasAscii(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

}  // namespace

ProductoResuelto resolverProductoLocal(bd::Enlace& c, const std::string& productoId, const std::string& nombre) {
  const std::string id = recortar(productoId);
  const std::string dado = recortar(nombre);
  // False when the name is empty or only repeats the id: the name look-ups are then skipped, and a
  // product found by id gives its own name.
  const bool difiere = !dado.empty() && dado != id;

  // A product with an empty name does not end the search here, so the look-ups by name still get
  // their turn.
  if (auto p = primero(c, kResolverPorIdentificador, {id}); p && !p->nombre.empty())
    return {p->producto_id, difiere ? dado : p->nombre};

  if (difiere) {
    if (auto p = primero(c, kPorNombre, {dado}); p && !p->producto_id.empty()) return *p;
    // "Pizza (grande)" has its "(" at 6, so "Pizza" is looked up and the line keeps the full name.
    // A name that starts with "(" has no base and is skipped.
    if (auto abre = dado.find('('); abre != std::string::npos && abre > 0) {
      const std::string base = recortar(std::string_view(dado).substr(0, abre));
      if (!base.empty())
        if (auto p = primero(c, kPorNombre, {base}); p && !p->producto_id.empty()) return {p->producto_id, dado};
    }
    if (empiezaCon(id, "promo-2x1-") || empiezaCon(minusculasAscii(dado), "promo c"))
      if (auto p = primero(c, kPromo2x1, {}); p && !p->producto_id.empty()) return {p->producto_id, dado};
  }
  return {id, dado.empty() ? id : dado};
}

ProductoResuelto resolverProductoLocal(App& app, const std::string& productoId, const std::string& nombre) {
  auto db = app.db();
  std::optional<bd::Prestamo> c;
  if (db)
    if (auto p = db->prestar()) c.emplace(std::move(*p));
  if (!c) {
    const std::string id = recortar(productoId), dado = recortar(nombre);
    return {id, dado.empty() ? id : dado};
  }
  return resolverProductoLocal(*c, productoId, nombre);
}

}  // namespace tarvo::pos
