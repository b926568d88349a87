/*
 * Creates the pairing code, stores it and publishes it in the cloud. New codes are made in
 * GenerarCodigoTerminal alone, which returns a stored code when there is one; the other two entry
 * points go through it. A new code is saved locally first and uploaded from a background task. The
 * upload reads the settings for itself, sends the code with the device and rate, and tries once
 * more if renewing the session yields a different token.
 */
#include "waiter/enlace/codigo.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "core/nube/sesion.h"
#include "platform/aleatorio.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"
#include "waiter/cuentas_vivo/fila_cuenta.h"

namespace tarvo::waiter {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kLeerCodigo = "SELECT IFNULL(codigo_terminal, '') FROM Configuracion_Local WHERE id = 1";
constexpr std::string_view kGuardarCodigo = "UPDATE Configuracion_Local SET codigo_terminal = ? WHERE id = 1";

// A closed database, a failed read and an unset code all come back as "", so callers that must
// tell them apart need a check of their own.
std::string codigoGuardado(App& app) {
  std::string c;
  if (auto db = app.db()) (void)db->consultarFila(kLeerCodigo, {}, [&](const bd::Fila& f) { c = f.texto(0); });
  return c;
}

// One PATCH with its log lines; the status (500 when it never arrived).
int enviarCodigo(const nube::DestinoNube& d, const std::string& sede, const std::string& token,
                 const std::string& cuerpo, const std::string& codigo, double tasa) {
  http::Cliente cliente(10s);
  auto r = cliente.enviar(http::Peticion{"PATCH", d.url + "/rest/v1/sedes?id=eq." + nube::escaparConsulta(sede),
                                         nube::cabecerasNube(d, token, true, "return=minimal"), cuerpo});
  if (!r) {
    logf("[MeseroSync] Error subiendo codigo_terminal: {}", r.error().mensaje);
    return 500;
  }
  if (r->exito())
    logf("[MeseroSync] codigo_terminal '{}' y tasa {:.4f} subidos a Supabase OK", codigo, tasa);
  else
    logf("[MeseroSync] Error subiendo codigo_terminal HTTP {}: {}", r->estado, r->cuerpo);
  return r->estado;
}

}  // namespace

std::string generarCodigoAleatorio(std::size_t n) {
  const std::string bytes = bytesAleatorios(n);
  std::string r;
  r.reserve(n);
  // The alphabet has 32 characters, so the low five bits choose among them evenly: 256 / 32 = 8
  // byte values for each. Byte 33 gives index 1, "B". An alphabet of another length would need
  // another mask.
  for (unsigned char b : bytes) r.push_back(kAlfabetoCodigo[b & 31]);
  return r;
}

Resultado<std::string> GenerarCodigoTerminal(App& app) {
  if (std::string c = codigoGuardado(app); !c.empty()) return c;
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  std::string codigo = "MESA-" + generarCodigoAleatorio(4);
  // Saved before the upload is launched, so a code that could not be stored is not published.
  if (auto r = db->ejecutar(kGuardarCodigo, {codigo}); !r) return fallo(r.error());
  // `codigo` is copied into the task, which may run after this function has returned.
  app.tareas().lanzar("subida del código de terminal",
                      [&app, codigo](const SenalParada&) { subirCodigoTerminalNube(app, codigo); });
  return codigo;
}

Resultado<std::string> RegenerarCodigoTerminal(App& app) {
  // A failed clear needs no handling here: GenerarCodigoTerminal then finds the old code and
  // returns it. After a successful clear it finds none and makes a new one.
  if (auto db = app.db()) (void)db->ejecutar(kGuardarCodigo, {""});
  return GenerarCodigoTerminal(app);
}

Resultado<std::string> ObtenerCodigoTerminal(App& app) {
  if (std::string c = codigoGuardado(app); !c.empty()) return c;
  return GenerarCodigoTerminal(app);
}

std::string estadoSistemaPos(const std::string& instancia, double tasaBcvNube, double puntosAjuste) {
  // Instance "A1" with rate 36 and 1.5 points gives "DEVICE:A1|TASA:37.5000|PUNTOS:1.50". The
  // points are already inside that rate, so a reader must not add them again.
  return fmt::format("DEVICE:{}|TASA:{:.4f}|PUNTOS:{:.2f}", instancia, tasaEfectivaVivo(tasaBcvNube, puntosAjuste),
                     puntosAjuste);
}

void subirCodigoTerminalNube(App& app, const std::string& codigo) {
  auto cfg = GetConfig(app);
  if (!cfg) return;
  const std::string token = recortar(cfg->master_key);
  const std::string sede = recortar(cfg->sede_id);
  const auto d = nube::destinoNube(cfg->supabase_url, cfg->supabase_key);
  // The upload goes out with the session token and has no fallback to the project key, unlike the
  // removal of a live row.
  if (token.empty() || sede.empty() || !d.configurado()) return;
  const double tasa = tasaEfectivaVivo(cfg->tasa_bcv_nube, cfg->puntos_ajuste);
  nlohmann::ordered_json cuerpo;
  cuerpo["codigo_terminal"] = codigo;
  cuerpo["sistema_pos"] = estadoSistemaPos(cfg->pos_instance_id, cfg->tasa_bcv_nube, cfg->puntos_ajuste);
  const std::string texto = cuerpo.dump();
  if (!nube::debeRenovar(nube::Renueva::En401y403, enviarCodigo(d, sede, token, texto, codigo, tasa))) return;
  logf("[MeseroSync] Token inválido/expirado, intentando renovar sesión y reintentar subir codigo_terminal...");
  (void)nube::RenovarSesionSupabase(app);
  // The new token is taken from the settings, not from the renewal's result, so they have to be
  // read again.
  auto otra = GetConfig(app);
  if (!otra) return;
  const std::string nuevo = recortar(otra->master_key);
  // An unchanged token would only repeat the refused request.
  if (nuevo.empty() || nuevo == token) return;
  (void)enviarCodigo(d, sede, nuevo, texto, codigo, tasa);
}

}  // namespace tarvo::waiter
