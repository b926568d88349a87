#include "tools/nube_local/rpc_ventas.h"
#include "tools/nube_local/campo_texto.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>

#include "tools/nube_local/marca.h"

namespace tarvo::nube_local {

namespace {

std::string idNube() {
  static thread_local std::mt19937_64 g{std::random_device{}()};
  char b[32];
  std::snprintf(b, sizeof b, "%016llx-nube", static_cast<unsigned long long>(g()));
  return b;
}

// The first row of `t` whose `columna` is the text `valor`.
std::optional<std::size_t> primera(Tabla& t, const char* columna, const std::string& valor,
                                   const std::function<bool(const Json&)>& ademas = {}) {
  for (auto pos : t.candidatas({columna}, {Json(valor)}))
    if (textoIgual(t.fila(pos), columna, valor) && (!ademas || ademas(t.fila(pos)))) return pos;
  return std::nullopt;
}

// The invoice's rows in `t` give way to the document's `nuevas`. They take
// the old rows' places first, so a repeat (the same number of rows) moves
// no row and the table's indexes stay as they are.
void reemplazar(Tabla& t, const std::string& facturaId, const Json& nuevas, bool lineas) {
  std::vector<std::size_t> viejas;
  for (auto pos : t.candidatas({"factura_id"}, {Json(facturaId)}))
    if (textoIgual(t.fila(pos), "factura_id", facturaId)) viejas.push_back(pos);
  std::size_t usadas = 0;
  if (nuevas.is_array())
    for (const auto& n : nuevas) {
      if (!n.is_object()) continue;
      Json f = n;
      f["factura_id"] = facturaId;
      f["id"] = campoTexto(n, "id_pos").empty() ? idNube() : campoTexto(n, "id_pos");
      if (lineas && !f.contains("producto_id")) f["producto_id"] = campoTexto(n, "producto_id_pos");
      if (usadas < viejas.size())
        t.cambiar(viejas[usadas++], std::move(f));
      else
        t.agregar(std::move(f));
    }
  t.quitar({viejas.begin() + static_cast<std::ptrdiff_t>(usadas), viejas.end()});
}

double centavos(double v) { return std::round(v * 100) / 100; }

}  // namespace

void registrarRpcVentas(NubeLocal& nube) {
  nube.registrarRpc("upsert_venta_pos", [&nube](const Json& p, const Solicitud&) {
    const Json doc = p.value("p_payload", Json());
    if (!doc.is_object()) return RespuestaRpc{422, Json{{"code", "22023"}, {"message", "p_payload inválido"}}};
    const std::string clave = campoTexto(doc, "master_key");
    if (!clave.empty() && !nube.credencialValida(clave))
      return RespuestaRpc{200, Json{{"ok", false}, {"error", "usuario_no_encontrado_o_inactivo_jwt_invalido"}}};
    const Json factura = doc.value("factura", Json());
    if (!factura.is_object() || campoTexto(factura, "id_pos").empty())
      return RespuestaRpc{422, Json{{"code", "22023"}, {"message", "factura.id_pos es obligatorio"}}};
    const std::string idPos = campoTexto(factura, "id_pos");
    const std::string sede = campoTexto(factura, "sede_id");
    std::string empresa;
    nube.editarTablas({"sedes"}, [&](std::vector<Tabla*>& t) {
      if (auto pos = primera(*t[0], "id", sede)) empresa = campoTexto(t[0]->fila(*pos), "empresa_id");
    });
    std::string facturaId;
    nube.editarTablas({"ventas_facturas", "ventas_detalles", "ventas_pagos", "anulaciones_venta"}, [&](std::vector<Tabla*>& t) {
      auto& facturas = *t[0];
      auto pos = primera(facturas, "id_pos", idPos, [&](const Json& f) { return textoIgual(f, "empresa_id", empresa); });
      Json fila;
      if (!pos) {
        fila = factura;
        fila["id"] = idNube();
        fila["empresa_id"] = empresa;
        // The till posts a void at once, maybe before its sale got here:
        // the sale then arrives already voided.
        fila["estado_activo"] = !primera(*t[3], "id", idPos);
      } else {
        fila = facturas.fila(*pos);
        const Json activo = fila.value("estado_activo", Json(true));
        const std::string id = campoTexto(fila, "id");
        fila.update(factura);
        fila["id"] = id;
        fila["empresa_id"] = empresa;
        fila["estado_activo"] = activo;  // a repeat never undoes a void
      }
      // The document is the whole sale: its credit gives the balance, on a
      // repeat too, as its payments replace the invoice's.
      const Json credito = doc.value("credito", Json());
      const double debe = credito.is_object() && credito.value("monto_adeudado", Json(0)).is_number()
                              ? centavos(credito["monto_adeudado"].get<double>())
                              : 0.0;
      fila["saldo_pendiente"] = debe > 0.009 ? debe : 0.0;
      fila["estado_pago"] = debe > 0.009 ? 2 : 1;
      if (credito.is_object())
        fila["credito"] = credito;
      else
        fila.erase("credito");
      fila["updated_at"] = ahoraUTC();
      facturaId = campoTexto(fila, "id");
      if (pos)
        facturas.cambiar(*pos, std::move(fila));
      else
        facturas.agregar(std::move(fila));
      reemplazar(*t[1], facturaId, doc.value("detalles", Json()), true);
      reemplazar(*t[2], facturaId, doc.value("pagos", Json()), false);
    });
    return RespuestaRpc{200, Json{{"ok", true}, {"factura_id", facturaId}}};
  });
  // Every sale the cloud holds for the branch, voided ones too.
  nube.registrarRpc("pos_obtener_ids_ventas_facturas", [&nube](const Json& p, const Solicitud&) {
    const std::string sede = campoTexto(p, "p_sede_id");
    Json ids = Json::array();
    for (const auto& f : nube.filas("ventas_facturas"))
      if (campoTexto(f, "sede_id") == sede && !campoTexto(f, "id_pos").empty()) ids.push_back(campoTexto(f, "id_pos"));
    return RespuestaRpc{200, Json{{"ok", true}, {"ids", std::move(ids)}}};
  });
}

}  // namespace tarvo::nube_local
