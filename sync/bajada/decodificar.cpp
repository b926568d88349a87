// One reader per answer: every known member is checked for its JSON type as
// it is taken, and the first wrong one spoils the whole answer.
#include <nlohmann/json.hpp>

#include "sync/bajada/lista_sax.h"
#include "sync/bajada/registros.h"

namespace tarvo::sync::bajada {

namespace {

using Json = nlohmann::json;

// Typed access to the members of one JSON object. `ok_` refers to the flag of `decodificarLista`:
// a wrong type clears it and nothing here sets it again, so a reader can take all its members in a
// row and leave the check to the end. The object is held by reference too, so a Lector must not
// outlive the element it reads.
class Lector {
 public:
  Lector(const Json& o, bool& ok) : o_(o), ok_(ok) {}

  // Missing and null both give "" and leave the flag alone. A wrong type gives "" as well, and
  // only the flag tells the two apart; `numero` and `logico` work the same way with 0 and false.
  std::string texto(const char* k) { return textoONulo(k).value_or(std::string()); }

  // For members where absent and empty mean different things: null gives nullopt, "" gives an
  // empty string.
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
    // Integers and decimals both pass, so 3 is read as 3.0; a quoted "3" is a string and spoils
    // the answer.
    if (!v->is_number()) return malo();
    return v->get<double>();
  }

  bool logico(const char* k) { return logicoONulo(k).value_or(false); }

  std::optional<bool> logicoONulo(const char* k) {
    const Json* v = miembro(k);
    if (!v) return std::nullopt;
    // Only true and false pass; 0 and 1 are numbers in JSON and spoil the answer.
    if (!v->is_boolean()) return malo();
    return v->get<bool>();
  }

  // Null gives nullopt and [] an empty vector. One entry that is not a string, as in ["a", null],
  // spoils the whole answer instead of being dropped.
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
  // Returns `nullopt_t`, which converts to any optional, so one helper serves the text, number,
  // boolean and list readers.
  std::nullopt_t malo() {
    ok_ = false;
    return std::nullopt;
  }

  const Json& o_;
  bool& ok_;
};

// All or nothing: a single bad element gives nullopt, so a partial list is never taken for a
// complete one. An answer of [] gives an empty vector, which the writers treat differently from
// nullopt.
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
    // The record is stored before the flag is checked; if a member was wrong, the return below
    // throws away the half-read record with the rest.
    r.push_back(leer(l));
    if (!ok) return std::nullopt;
  }
  return r;
}

// Entries of another type than the map's are left out; a map that is not an
// object counts as missing.
template <class T>
std::map<std::string, T> mapa(const Json& config, const char* k) {
  // Does not touch the reader's flag, so bad entries here cannot spoil the answer: {"a": true,
  // "b": "x"} read as a map of booleans gives just "a".
  std::map<std::string, T> r;
  auto it = config.find(k);
  if (it == config.end() || !it->is_object()) return r;
  for (const auto& [nombre, v] : it->items()) {
    // Decided at compile time, because the branch not taken would try to store a value that the
    // map's type cannot hold.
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
    // A missing or null list becomes an empty one, so from here on the two cannot be told apart.
    e.metodos_pago = l.textos("metodos_pago").value_or(std::vector<std::string>{});
    // Without `catalogo_config` the three maps stay empty; if it is present but not an object, the
    // whole answer is spoiled.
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
    // A missing flag reads as false, so an account that does not state it is inactive. Price lists
    // do the opposite: theirs stays optional and the writer takes it as true.
    c.activo = l.logico("activo");
    return c;
  });
}

std::optional<std::vector<CategoriaNube>> decodificarCategorias(std::string_view cuerpo) {
  return decodificarLista<CategoriaNube>(cuerpo,
                                         [](Lector& l) { return CategoriaNube{l.texto("id"), l.texto("nombre")}; });
}

// The large answers: straight into their records, never a document.
std::optional<std::vector<SupabaseProduct>> decodificarProductos(std::string_view cuerpo) {
  using P = SupabaseProduct;
  // Each entry ties a JSON name to the member that receives it. The size is written by hand, so a
  // new field needs the count raised as well: one initializer too many does not compile.
  static constexpr std::array<CampoSax<P>, 15> kCampos{{
      {"id", &P::id},
      {"id_pos", &P::id_pos},
      {"categoria_id", &P::categoria_id},
      {"nombre", &P::nombre},
      {"codigo_barras", &P::codigo_barras},
      {"precio_venta", &P::precio_venta},
      {"costo", &P::costo},
      {"precio_modificable", &P::precio_modificable},
      {"aplica_listas_precios", &P::aplica_listas_precios},
      {"estado_activo", &P::estado_activo},
      {"archivado", &P::archivado},
      {"notas_preparacion", &P::notas_preparacion},
      {"grupo_similar", &P::grupo_similar},
      {"sede_id", &P::sede_id},
      {"sedes_ids", &P::sedes_ids},
  }};
  return decodificarListaSax(cuerpo, kCampos);
}

std::optional<std::vector<ProductoSedeNube>> decodificarProductosSede(std::string_view cuerpo) {
  using P = ProductoSedeNube;
  // Only the id and the branch data, which is all that `reconciliar` and `perteneceASede` use.
  static constexpr std::array<CampoSax<P>, 3> kCampos{{
      {"id", &P::id},
      {"sede_id", &P::sede_id},
      {"sedes_ids", &P::sedes_ids},
  }};
  return decodificarListaSax(cuerpo, kCampos);
}

std::optional<std::vector<ClienteNube>> decodificarClientes(std::string_view cuerpo) {
  using C = ClienteNube;
  // `lista_precio_id` is optional in the record; `escribirClientes` stores it as empty text when
  // it is absent.
  static constexpr std::array<CampoSax<C>, 6> kCampos{{
      {"id", &C::id},
      {"nombre", &C::nombre},
      {"rif_cedula", &C::rif_cedula},
      {"telefono", &C::telefono},
      {"email", &C::email},
      {"lista_precio_id", &C::lista_precio_id},
  }};
  return decodificarListaSax(cuerpo, kCampos);
}

std::optional<std::vector<PerfilNube>> decodificarPerfiles(std::string_view cuerpo) {
  return decodificarLista<PerfilNube>(cuerpo, [](Lector& l) {
    PerfilNube p;
    p.id = l.texto("id");
    p.nombre_completo = l.texto("nombre_completo");
    // Kept optional because `calcular` handles a null PIN and an empty one on separate paths;
    // reading it with `texto` would merge them.
    p.pin_seguridad = l.textoONulo("pin_seguridad");
    p.rol = l.texto("rol");
    p.sede_id = l.textoONulo("sede_id");
    return p;
  });
}

std::optional<std::vector<PerfilResponse>> decodificarPerfilesRespuesta(std::string_view cuerpo) {
  // A profile without a company gets "", which `resolverEmpresa` takes as no answer.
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
    // This and the two optional members below keep their absence, so that `escribirListasYPrecios`
    // chooses the defaults: active, no minimum and an empty date.
    x.estado_activo = l.logicoONulo("estado_activo");
    x.cantidad_minima = l.numeroONulo("cantidad_minima");
    x.fecha_creacion = l.textoONulo("fecha_creacion");
    return x;
  });
}

std::optional<std::vector<SupabaseProductoPrecio>> decodificarPrecios(std::string_view cuerpo) {
  using X = SupabaseProductoPrecio;
  static constexpr std::array<CampoSax<X>, 6> kCampos{{
      {"id", &X::id},
      {"producto_id", &X::producto_id},
      {"lista_precio_id", &X::lista_precio_id},
      {"precio", &X::precio},
      {"cantidad_minima", &X::cantidad_minima},
      {"fecha_actualizacion", &X::fecha_actualizacion},
  }};
  return decodificarListaSax(cuerpo, kCampos);
}

}  // namespace tarvo::sync::bajada
