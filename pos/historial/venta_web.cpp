// The sale's page in the company's back office, opened in the desktop's
// browser. Only the installation names the address; the id is one path
// segment, and the opener takes an argument vector, never a shell line.
#include "core/actualizacion/ajustes_instalacion.h"
#include "core/app/app.h"
#include "core/nube/destino.h"
#include "pos/historial/historial.h"

namespace tarvo::pos {

namespace {

bool esWeb(const std::string& url) { return url.starts_with("https://") || url.starts_with("http://"); }

}  // namespace

Resultado<void> AbrirVentaEnWeb(App& app, const std::string& idDado) {
  const std::string id = recortar(idDado);
  if (id.empty()) return fallo("seleccione una venta", TipoError::Validacion);
  const std::string web = leerAjustesActualizacion().web;
  if (web.empty() || !esWeb(web))
    return fallo("dirección de la aplicación web no configurada", TipoError::Validacion);
  auto* ctx = app.ctx();
  if (!ctx) return fallo("la ventana no está lista");
  return ctx->abrirEnNavegador(web + "/dashboard/ventas/" + nube::escaparConsulta(id));
}

}  // namespace tarvo::pos
