/*
 * Turns the cloud's JSON answers into typed rows, all or nothing. One shared template parses the
 * text, checks that it is a list of objects and gives each element to a Lector, which the two
 * public functions drive with their own member names. Lector does not stop at a bad member: it
 * notes the first mismatch and lets the remaining reads run. The template looks at that note after
 * each element and turns it into a Servidor error.
 */
#include "closing/deudas/facturas_nube.h"

#include <fmt/format.h>

namespace tarvo::closing::deudas {

namespace {

using Json = nlohmann::json;

// Reads members of one element; the first mistyped one is kept as the error.
class Lector {
 public:
  Lector(const Json& j, std::size_t pos) : j_(j), pos_(pos) {}

  void texto(const char* k, std::string& d) {
    const Json* v = miembro(k);
    if (!v) return;
    if (v->is_string()) d = v->get<std::string>();
    else fallar(k, "un texto");
  }
  // Text is not converted: 12.5 is taken, while "12.5" in quotes is noted as an error and d keeps
  // its value.
  void numero(const char* k, double& d) {
    const Json* v = miembro(k);
    if (!v) return;
    if (v->is_number()) d = v->get<double>();
    else fallar(k, "un número");
  }
  // A list of objects; null stays as the empty list.
  void objetos(const char* k, Json& d) {
    const Json* v = miembro(k);
    if (!v) return;
    if (!v->is_array()) return fallar(k, "una lista");
    // Every element is checked before d is assigned, so a rejected list leaves d untouched.
    for (const auto& e : *v)
      if (!e.is_object()) return fallar(k, "una lista de objetos");
    d = *v;
  }
  // A null result means missing, null or mistyped alike; only the mistyped case records an error.
  const Json* objeto(const char* k) {
    const Json* v = miembro(k);
    if (v && !v->is_object()) {
      fallar(k, "un objeto");
      return nullptr;
    }
    return v;
  }
  // Brings a nested reader's error up unless this reader already has one, since the template looks
  // only at the outer reader.
  void adoptar(const Lector& otro) {
    if (error_.empty()) error_ = otro.error_;
  }
  const std::string& error() const { return error_; }

 private:
  const Json* miembro(const char* k) const {
    auto it = j_.find(k);
    return it == j_.end() || it->is_null() ? nullptr : &*it;
  }
  void fallar(const char* k, const char* esperado) {
    if (error_.empty()) error_ = fmt::format("fila {}: {} debe ser {}", pos_ + 1, k, esperado);
  }

  // Held by reference, so the element must outlive the reader.
  const Json& j_;
  std::size_t pos_;
  std::string error_;
};

// leer fills a default-built T, so members the answer lacks keep the struct's initial values.
template <class T, class F>
Resultado<std::vector<T>> decodificarLista(const std::string& cuerpo, F leer) {
  Json j = Json::parse(cuerpo, nullptr, false);
  if (j.is_discarded()) return fallo("respuesta de la nube no es JSON válido", TipoError::Servidor);
  if (!j.is_array()) return fallo("respuesta de la nube no es una lista", TipoError::Servidor);
  std::vector<T> r;
  r.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_object()) return fallo(fmt::format("fila {}: se esperaba un objeto", i + 1), TipoError::Servidor);
    Lector l(j[i], i);
    T x;
    leer(l, x);
    if (!l.error().empty()) return fallo(l.error(), TipoError::Servidor);
    r.push_back(std::move(x));
  }
  return r;
}

}  // namespace

Resultado<std::vector<FacturaDeudaNube>> decodificarFacturasDeuda(const std::string& cuerpo) {
  return decodificarLista<FacturaDeudaNube>(cuerpo, [](Lector& l, FacturaDeudaNube& f) {
    l.texto("id", f.id);
    l.texto("id_pos", f.id_pos);
    l.texto("numero_documento", f.numero_documento);
    l.texto("numero_orden", f.numero_orden);
    l.texto("fecha_venta", f.fecha_venta);
    l.numero("total", f.total);
    l.numero("saldo_pendiente", f.saldo_pendiente);
    l.texto("cliente_id", f.cliente_id);
    l.texto("cliente_nombre", f.cliente_nombre);
    l.texto("sede_id", f.sede_id);
    if (const Json* c = l.objeto("clientes")) {
      Lector lc(*c, 0);
      lc.texto("nombre", f.clientes.nombre);
      lc.texto("rif_cedula", f.clientes.rif_cedula);
      lc.texto("telefono", f.clientes.telefono);
      l.adoptar(lc);
    }
  });
}

Resultado<std::vector<FilaDetalleNube>> decodificarDetalleDeuda(const std::string& cuerpo) {
  return decodificarLista<FilaDetalleNube>(cuerpo, [](Lector& l, FilaDetalleNube& f) {
    l.texto("id_factura", f.id_factura);
    l.texto("numero_documento", f.numero_documento);
    l.texto("numero_orden", f.numero_orden);
    l.texto("fecha_venta", f.fecha_venta);
    l.numero("total_factura", f.total_factura);
    l.numero("saldo_pendiente", f.saldo_pendiente);
    l.texto("sede_nombre", f.sede_nombre);
    l.objetos("abonos_detalle", f.abonos_detalle);
    l.objetos("productos_detalle", f.productos_detalle);
  });
}

}  // namespace tarvo::closing::deudas
