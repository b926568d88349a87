#include "pos/pagos/nube_correccion.h"

#include <cctype>
#include <chrono>

#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "core/nube/destino.h"
#include "core/nube/empresa.h"
#include "core/nube/peticion.h"
#include "platform/aleatorio.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritura_json.h"

namespace tarvo::pos {

namespace {

using namespace std::chrono_literals;

constexpr auto kLimiteCorreccion = 10s;

struct AccesoCorreccion {
  nube::DestinoNube destino;
  std::string token;
  std::string empresa;
};

// The resolved session, else the stored one, else the publishable key.
AccesoCorreccion accesoCorreccion(App& app, http::Cliente& cliente) {
  AccesoCorreccion a;
  auto cfg = GetConfig(app);
  if (!cfg) return a;
  a.destino = nube::destinoNube(cfg->supabase_url, cfg->supabase_key);
  if (!a.destino.configurado()) return a;
  const std::string guardado = nube::recortar(cfg->master_key);
  auto e = nube::obtenerEmpresaYToken(app, cliente, nube::recortar(cfg->sede_id), guardado);
  a.empresa = e.empresa_id;
  a.token = !e.token.empty() ? e.token : !guardado.empty() ? guardado : a.destino.clave;
  return a;
}

void enviarCorreccion(http::Cliente& cliente, const AccesoCorreccion& a, const char* metodo, const std::string& ruta,
                      const std::string& cuerpo = {}) {
  const bool conCuerpo = !cuerpo.empty();
  (void)cliente.enviar(http::Peticion{metodo, a.destino.url + ruta,
                                      conCuerpo ? nube::cabecerasNube(a.destino, a.token, true, "return=minimal")
                                                : nube::cabecerasNube(a.destino, a.token),
                                      cuerpo});
}

// The cloud keys a sale's payments by its own invoice id: the invoice whose
// id_pos is this sale's, or the sale itself when it came from the cloud.
// "" when the cloud holds no such invoice or did not answer.
std::string facturaEnNube(http::Cliente& cliente, const AccesoCorreccion& a, const std::string& pedidoId) {
  for (const char* filtro : {"id_pos=eq.", "id=eq."}) {
    auto r = cliente.enviar(http::Peticion{
        "GET", a.destino.url + "/rest/v1/ventas_facturas?select=id&limit=1&" + filtro + nube::escaparConsulta(pedidoId),
        nube::cabecerasNube(a.destino, a.token), ""});
    if (!r || !r->exito()) return {};
    const auto j = nlohmann::json::parse(r->cuerpo, nullptr, false);
    if (j.is_array() && !j.empty() && j[0].is_object() && j[0].value("id", nlohmann::json()).is_string())
      return j[0]["id"].get<std::string>();
  }
  return {};
}

}  // namespace

bool idAptoParaLike(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id)
    if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
  return true;
}

std::string filtroLikeId(std::string_view id) {
  std::string escapado;
  for (char c : id) {
    if (c == '%' || c == '_' || c == '\\') escapado += '\\';
    escapado += c;
  }
  return "like.*" + nube::escaparConsulta(escapado) + "*";
}

void reescribirVentaEnNube(App& app, const std::string& pedidoId, std::vector<PagoNube> pagos, const std::string& fecha,
                           const nlohmann::json& factura, bool conLike) {
  app.tareas().lanzar("corrección de pagos en la nube", [&app, pedidoId, pagos = std::move(pagos), fecha, factura,
                                                         conLike](const SenalParada&) {
    http::Cliente cliente(kLimiteCorreccion);
    const AccesoCorreccion a = accesoCorreccion(app, cliente);
    if (!a.destino.configurado()) return;
    const std::string id = nube::escaparConsulta(pedidoId);
    // Payments replaced under an id the cloud does not know would stand
    // beside the old ones: without the invoice only the invoice is patched.
    const std::string factura_id = facturaEnNube(cliente, a, pedidoId);
    if (!factura_id.empty())
      enviarCorreccion(cliente, a, "DELETE", "/rest/v1/ventas_pagos?factura_id=eq." + nube::escaparConsulta(factura_id));
    if (conLike) enviarCorreccion(cliente, a, "DELETE", "/rest/v1/ventas_pagos?id_pos=" + filtroLikeId(pedidoId));
    if (!pagos.empty() && !factura_id.empty()) {
      nlohmann::json filas = nlohmann::json::array();
      for (const auto& p : pagos) {
        nlohmann::json f = {{"factura_id", factura_id},
                            {"id_pos", p.id.empty() ? nuevoUUID() : p.id},
                            {"tipo_pago", p.tipo},
                            {"monto", p.monto},
                            {"fecha_pago", p.fecha.empty() ? fecha : p.fecha}};
        if (!a.empresa.empty()) f["empresa_id"] = a.empresa;
        if (p.banco) {
          f["referencia"] = p.banco->referencia;
          f["cuenta_receptora_alias"] = p.banco->cuenta;
          f["comprobante_url"] = p.banco->comprobante;
          f["verificado"] = p.banco->verificado;
        }
        filas.push_back(std::move(f));
      }
      enviarCorreccion(cliente, a, "POST", "/rest/v1/ventas_pagos", puente::escribirJson(filas));
    }
    const std::string cuerpo = puente::escribirJson(factura);
    enviarCorreccion(cliente, a, "PATCH", "/rest/v1/ventas_facturas?id_pos=eq." + id, cuerpo);
    enviarCorreccion(cliente, a, "PATCH", "/rest/v1/ventas_facturas?id=eq." + id, cuerpo);
  });
}

void cambiarMetodoEnNube(App& app, const std::string& pedidoId, const std::string& pagoId, const std::string& metodo,
                         bool conLike) {
  app.tareas().lanzar("cambio de método en la nube", [&app, pedidoId, pagoId, metodo, conLike](const SenalParada&) {
    http::Cliente cliente(kLimiteCorreccion);
    const AccesoCorreccion a = accesoCorreccion(app, cliente);
    if (!a.destino.configurado()) return;
    const std::string cuerpo = puente::escribirJson(nlohmann::json{{"tipo_pago", metodo}});
    if (!pagoId.empty()) {
      enviarCorreccion(cliente, a, "PATCH", "/rest/v1/ventas_pagos?id_pos=eq." + nube::escaparConsulta(pagoId), cuerpo);
    } else if (const std::string factura_id = facturaEnNube(cliente, a, pedidoId); !factura_id.empty()) {
      enviarCorreccion(cliente, a, "PATCH", "/rest/v1/ventas_pagos?factura_id=eq." + nube::escaparConsulta(factura_id),
                       cuerpo);
    }
    if (conLike)
      enviarCorreccion(cliente, a, "PATCH", "/rest/v1/ventas_pagos?id_pos=" + filtroLikeId(pedidoId), cuerpo);
  });
}

}  // namespace tarvo::pos
