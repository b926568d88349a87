/*
 * Sends the pull's reads one by one and gathers the decoded answers. Small answers are decoded on
 * the spot; products, branch products and customers go to tasks whose futures are collected only
 * after the last request. A failed products read ends the pull's reads, while other failures just
 * leave their member absent. The price read depends on the price lists, whose ids form its filter.
 */
#include "sync/bajada/lecturas.h"

#include <future>

#include "core/nube/destino.h"

namespace tarvo::sync::bajada {

namespace {

// Works on bytes, so an accented letter in UTF-8 fails the test and its id gets quoted. An empty
// id fails too and becomes a quoted empty member.
bool idSencillo(const std::string& id) {
  if (id.empty()) return false;
  for (unsigned char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.'))
      return false;
  return true;
}

std::string entreComillas(const std::string& id) {
  std::string r = "\"";
  for (char c : id) {
    if (c == '"' || c == '\\') r.push_back('\\');
    r.push_back(c);
  }
  return r + "\"";
}

// A large answer is decoded on a thread of its own while the next reads go
// out: the cloud writes those answers meanwhile. The body is freed as soon
// as it is decoded. Without a thread to spare it is decoded when asked for.
template <class Decodificar>
auto decodificarAparte(std::string cuerpo, Decodificar decodificar) {
  // The task owns the body, so the caller's string may go away. Decoding must finish before the
  // swap, since the decoder reads a view of that same text. Keep the returned future: destroying
  // one made by std::async waits for its task.
  return std::async(std::launch::async | std::launch::deferred, [c = std::move(cuerpo), decodificar]() mutable {
    auto r = decodificar(c);
    std::string().swap(c);
    return r;
  });
}

}  // namespace

bool esSedeReal(const std::string& sede) {
  return !sede.empty() && sede != "sede-default" && sede != "sede-local";
}

// The separating commas stay raw while a comma inside an id is quoted and escaped: "a1" and "x,y"
// give two members, not three.
std::string miembrosIn(const std::vector<std::string>& ids) {
  std::string r;
  for (const auto& id : ids) {
    if (!r.empty()) r.push_back(',');
    r += idSencillo(id) ? id : nube::escaparConsulta(entreComillas(id));
  }
  return r;
}

Resultado<LecturasBajada> leerBajada(http::Cliente& cliente, std::string& token, const nube::LecturaNube& acceso,
                                     const PlanBajada& plan) {
  const std::string rest = plan.base + "/rest/v1/";
  const std::string e = nube::escaparConsulta(plan.empresa);
  // Only products and customers are narrowed by the watermark; the other reads ask for their full
  // set on each pull.
  const std::string filtroMarca = plan.marca.empty() ? std::string() : "&updated_at=gt." + plan.marca;
  auto leer = [&](const std::string& consulta) -> Resultado<std::string> {
    return nube::getSupabase(cliente, rest + consulta, token, acceso);
  };
  // A failed read and an answer that does not decode leave the same gap.
  auto leerY = [&](const std::string& consulta, auto decodificar) -> decltype(decodificar(std::string_view{})) {
    auto r = leer(consulta);
    if (!r) return std::nullopt;
    return decodificar(*r);
  };

  LecturasBajada l;
  l.empresas = leerY("empresas?id=eq." + e + "&select=metodos_pago,catalogo_config,zona_horaria,moneda,nombre_comercial,rubro",
                     decodificarEmpresas);
  if (esSedeReal(plan.sede))
    l.sedes = leerY("sedes?id=eq." + nube::escaparConsulta(plan.sede) + "&select=modo_cierre", decodificarSedes);
  l.cuentas = leerY("empresas_cuentas_bancarias?empresa_id=eq." + e + "&activo=eq.true", decodificarCuentas);
  l.categorias = leerY("categorias?empresa_id=eq." + e + "&estado_activo=eq.true", decodificarCategorias);

  auto productos = leer("productos?empresa_id=eq." + e + filtroMarca);
  // Returns before later requests go out. A products answer that arrives but does not decode does
  // not stop here: it leaves its member absent.
  if (!productos) return fallo(productos.error());
  auto productosAparte = decodificarAparte(std::move(*productos), decodificarProductos);

  auto leerAparte = [&](const std::string& consulta, auto decodificar) {
    auto r = leer(consulta);
    // The flag carries a failed read into the task, so both outcomes share one future type and a
    // failure never reaches the decoder.
    return decodificarAparte(r ? std::move(*r) : std::string(), [ok = r.has_value(), decodificar](std::string_view c) {
      return ok ? decodificar(c) : std::nullopt;
    });
  };
  std::optional<decltype(leerAparte(std::string(), decodificarProductosSede))> sedeAparte;
  if (plan.marca.empty())
    sedeAparte = leerAparte("productos?empresa_id=eq." + e + "&estado_activo=eq.true&archivado=eq.false&select=id,sede_id,sedes_ids",
                            decodificarProductosSede);
  auto clientesAparte = leerAparte("clientes?empresa_id=eq." + e + filtroMarca, decodificarClientes);
  l.perfiles = leerY("perfiles?empresa_id=eq." + e +
                         "&estado_activo=is.true&select=id,nombre_completo,rol,sede_id,pin_seguridad",
                     decodificarPerfiles);
  l.listas = leerY("listas_precios?empresa_id=eq." + e + "&select=*", decodificarListas);
  if (l.listas) {
    std::vector<std::string> ids;
    for (const auto& lista : *l.listas)
      if (!nube::recortar(lista.id).empty()) ids.push_back(lista.id);
    // With no usable list id there is nothing to ask for. The empty but present vector says "no
    // prices", unlike an absent one, which says they are unknown.
    if (ids.empty()) {
      l.precios.emplace();
      l.preciosReemplazables = true;
    } else {
      l.precios = leerY("productos_precios?select=*&lista_precio_id=in.(" + miembrosIn(ids) + ")", decodificarPrecios);
      l.preciosReemplazables = l.precios.has_value();
    }
  }
  // Each get() waits for its task, or runs the decoding right here if it was deferred, and
  // rethrows what the decoder threw.
  l.productos = productosAparte.get();
  if (sedeAparte) l.productosSede = sedeAparte->get();
  l.clientes = clientesAparte.get();
  return l;
}

}  // namespace tarvo::sync::bajada
