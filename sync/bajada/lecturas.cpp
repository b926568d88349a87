#include "sync/bajada/lecturas.h"

#include "core/nube/destino.h"

namespace tarvo::bajada {

namespace {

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

}  // namespace

bool esSedeReal(const std::string& sede) {
  return !sede.empty() && sede != "sede-default" && sede != "sede-local";
}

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
  if (!productos) return fallo(productos.error());
  l.productos = decodificarProductos(*productos);
  productos->clear();
  productos->shrink_to_fit();

  if (plan.marca.empty())
    l.productosSede = leerY("productos?empresa_id=eq." + e + "&estado_activo=eq.true&archivado=eq.false&select=id,sede_id,sedes_ids",
                            decodificarProductosSede);
  l.clientes = leerY("clientes?empresa_id=eq." + e + filtroMarca, decodificarClientes);
  l.perfiles = leerY("perfiles?empresa_id=eq." + e +
                         "&estado_activo=is.true&select=id,nombre_completo,rol,sede_id,pin_seguridad",
                     decodificarPerfiles);
  l.listas = leerY("listas_precios?empresa_id=eq." + e + "&select=*", decodificarListas);
  if (l.listas) {
    std::vector<std::string> ids;
    for (const auto& lista : *l.listas)
      if (!nube::recortar(lista.id).empty()) ids.push_back(lista.id);
    if (ids.empty()) {
      l.precios.emplace();
      l.preciosReemplazables = true;
    } else {
      l.precios = leerY("productos_precios?select=*&lista_precio_id=in.(" + miembrosIn(ids) + ")", decodificarPrecios);
      l.preciosReemplazables = l.precios.has_value();
    }
  }
  return l;
}

}  // namespace tarvo::bajada
