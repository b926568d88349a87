// One reader per answer: every known member is checked for its JSON type as
// it is taken, and the first wrong one spoils the whole answer.
#include <nlohmann/json.hpp>

#include "sync/bajada/registros.h"

namespace tarvo::bajada {

namespace {

using Json = nlohmann::json;

class Lector {
 public:
  Lector(const Json& o, bool& ok) : o_(o), ok_(ok) {}

  std::string texto(const char* k) { return textoONulo(k).value_or(std::string()); }

  std::optional<std::string> textoONulo(const char* k) {
    const Json* v = miembro(k);
    if (!v) return std::nullopt;
    if (!v->is_string()) return malo();
    return v->get<std::string>();
  }

  double numero(const char* k) { return numeroONulo(k).value_or(0.0); }

  std::optional<double> numeroONulo(const char* k) {
    const Json* v = miembro(k);
    if (!v) return std::nullopt;
    if (!v->is_number()) return malo();
    return v->get<double>();
  }

  bool logico(const char* k) { return logicoONulo(k).value_or(false); }

  std::optional<bool> logicoONulo(const char* k) {
    const Json* v = miembro(k);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) return malo();
    return v->get<bool>();
  }

  std::optional<std::vector<std::string>> textos(const char* k) {
    const Json* v = miembro(k);
    if (!v) return std::nullopt;
    if (!v->is_array()) return malo();
    std::vector<std::string> r;
    r.reserve(v->size());
    for (const auto& e : *v) {
      if (!e.is_string()) return malo();
      r.push_back(e.get<std::string>());
    }
    return r;
  }

  // An object member; null when missing or null; spoils on any other type.
  const Json* objeto(const char* k) {
    const Json* v = miembro(k);
    if (v && !v->is_object()) {
      ok_ = false;
      return nullptr;
    }
    return v;
  }

 private:
  // Null when the member is missing or null.
  const Json* miembro(const char* k) const {
    auto it = o_.find(k);
    if (it == o_.end() || it->is_null()) return nullptr;
    return &*it;
  }
  std::nullopt_t malo() {
    ok_ = false;
    return std::nullopt;
  }

  const Json& o_;
  bool& ok_;
};

template <class R, class F>
std::optional<std::vector<R>> decodificarLista(std::string_view cuerpo, F leer) {
  // Not JSON, or not UTF-8 (the parser checks every string), is discarded.
  Json doc = Json::parse(cuerpo.begin(), cuerpo.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
  std::vector<R> r;
  r.reserve(doc.size());
  bool ok = true;
  for (const auto& e : doc) {
    if (!e.is_object()) return std::nullopt;
    Lector l(e, ok);
    r.push_back(leer(l));
    if (!ok) return std::nullopt;
  }
  return r;
}

// Entries of another type than the map's are left out; a map that is not an
// object counts as missing.
template <class T>
std::map<std::string, T> mapa(const Json& config, const char* k) {
  std::map<std::string, T> r;
  auto it = config.find(k);
  if (it == config.end() || !it->is_object()) return r;
  for (const auto& [nombre, v] : it->items()) {
    if constexpr (std::is_same_v<T, bool>) {
      if (v.is_boolean()) r.emplace(nombre, v.template get<bool>());
    } else {
      if (v.is_string()) r.emplace(nombre, v.template get<std::string>());
    }
  }
  return r;
}

}  // namespace

std::optional<std::vector<EmpresaNube>> decodificarEmpresas(std::string_view cuerpo) {
  return decodificarLista<EmpresaNube>(cuerpo, [](Lector& l) {
    EmpresaNube e;
    e.metodos_pago = l.textos("metodos_pago").value_or(std::vector<std::string>{});
    if (const Json* c = l.objeto("catalogo_config")) {
      e.metodos_sedes = mapa<std::string>(*c, "metodos_sedes");
      e.metodos_requiere_banco = mapa<bool>(*c, "metodos_requiere_banco");
      e.metodos_canales = mapa<std::string>(*c, "metodos_canales");
    }
    e.zona_horaria = l.texto("zona_horaria");
    e.moneda = l.texto("moneda");
    e.nombre_comercial = l.texto("nombre_comercial");
    e.rubro = l.texto("rubro");
    return e;
  });
}

std::optional<std::vector<SedeNube>> decodificarSedes(std::string_view cuerpo) {
  return decodificarLista<SedeNube>(cuerpo, [](Lector& l) { return SedeNube{l.texto("modo_cierre")}; });
}

std::optional<std::vector<CuentaBancariaNube>> decodificarCuentas(std::string_view cuerpo) {
  return decodificarLista<CuentaBancariaNube>(cuerpo, [](Lector& l) {
    CuentaBancariaNube c;
    c.id = l.texto("id");
    c.sede_id = l.texto("sede_id");
    c.alias = l.texto("alias");
    c.canal = l.texto("canal");
    c.banco = l.texto("banco");
    c.cedula_rif = l.texto("cedula_rif");
    c.telefono = l.texto("telefono");
    c.correo_o_identificador = l.texto("correo_o_identificador");
    c.titular = l.texto("titular");
    c.activo = l.logico("activo");
    return c;
  });
}

std::optional<std::vector<CategoriaNube>> decodificarCategorias(std::string_view cuerpo) {
  return decodificarLista<CategoriaNube>(cuerpo,
                                         [](Lector& l) { return CategoriaNube{l.texto("id"), l.texto("nombre")}; });
}

std::optional<std::vector<SupabaseProduct>> decodificarProductos(std::string_view cuerpo) {
  return decodificarLista<SupabaseProduct>(cuerpo, [](Lector& l) {
    SupabaseProduct p;
    p.id = l.texto("id");
    p.id_pos = l.textoONulo("id_pos");
    p.categoria_id = l.textoONulo("categoria_id");
    p.nombre = l.texto("nombre");
    p.codigo_barras = l.textoONulo("codigo_barras");
    p.precio_venta = l.numero("precio_venta");
    p.costo = l.numero("costo");
    p.precio_modificable = l.logico("precio_modificable");
    p.aplica_listas_precios = l.logicoONulo("aplica_listas_precios");
    p.estado_activo = l.logico("estado_activo");
    p.archivado = l.logico("archivado");
    p.notas_preparacion = l.textos("notas_preparacion");
    p.grupo_similar = l.textoONulo("grupo_similar");
    p.sede_id = l.textoONulo("sede_id");
    p.sedes_ids = l.textos("sedes_ids");
    return p;
  });
}

std::optional<std::vector<ProductoSedeNube>> decodificarProductosSede(std::string_view cuerpo) {
  return decodificarLista<ProductoSedeNube>(cuerpo, [](Lector& l) {
    ProductoSedeNube p;
    p.id = l.texto("id");
    p.sede_id = l.textoONulo("sede_id");
    p.sedes_ids = l.textos("sedes_ids");
    return p;
  });
}

std::optional<std::vector<ClienteNube>> decodificarClientes(std::string_view cuerpo) {
  return decodificarLista<ClienteNube>(cuerpo, [](Lector& l) {
    ClienteNube c;
    c.id = l.texto("id");
    c.nombre = l.texto("nombre");
    c.rif_cedula = l.textoONulo("rif_cedula");
    c.telefono = l.textoONulo("telefono");
    c.email = l.textoONulo("email");
    c.lista_precio_id = l.textoONulo("lista_precio_id");
    return c;
  });
}

std::optional<std::vector<PerfilNube>> decodificarPerfiles(std::string_view cuerpo) {
  return decodificarLista<PerfilNube>(cuerpo, [](Lector& l) {
    PerfilNube p;
    p.id = l.texto("id");
    p.nombre_completo = l.texto("nombre_completo");
    p.pin_seguridad = l.textoONulo("pin_seguridad");
    p.rol = l.texto("rol");
    p.sede_id = l.textoONulo("sede_id");
    return p;
  });
}

std::optional<std::vector<PerfilResponse>> decodificarPerfilesRespuesta(std::string_view cuerpo) {
  return decodificarLista<PerfilResponse>(cuerpo,
                                          [](Lector& l) { return PerfilResponse{l.texto("id"), l.texto("empresa_id")}; });
}

std::optional<std::vector<SupabaseListaPrecio>> decodificarListas(std::string_view cuerpo) {
  return decodificarLista<SupabaseListaPrecio>(cuerpo, [](Lector& l) {
    SupabaseListaPrecio x;
    x.id = l.texto("id");
    x.empresa_id = l.texto("empresa_id");
    x.nombre = l.texto("nombre");
    x.tipo_calculo = l.texto("tipo_calculo");
    x.porcentaje_modificador = l.numero("porcentaje_modificador");
    x.moneda = l.texto("moneda");
    x.estado_activo = l.logicoONulo("estado_activo");
    x.cantidad_minima = l.numeroONulo("cantidad_minima");
    x.fecha_creacion = l.textoONulo("fecha_creacion");
    return x;
  });
}

std::optional<std::vector<SupabaseProductoPrecio>> decodificarPrecios(std::string_view cuerpo) {
  return decodificarLista<SupabaseProductoPrecio>(cuerpo, [](Lector& l) {
    SupabaseProductoPrecio x;
    x.id = l.texto("id");
    x.producto_id = l.texto("producto_id");
    x.lista_precio_id = l.texto("lista_precio_id");
    x.precio = l.numero("precio");
    x.cantidad_minima = l.numeroONulo("cantidad_minima");
    x.fecha_actualizacion = l.textoONulo("fecha_actualizacion");
    return x;
  });
}

}  // namespace tarvo::bajada
