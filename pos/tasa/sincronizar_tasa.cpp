/*
 * Asks the rate sources one after another through a single HTTP client, settles on one positive
 * rate, saves it in the local configuration row and announces it to the page. The requests run on
 * the calling thread, so slow sources add up their timeouts; only the upload of the terminal code
 * is left to a task. Reading the rate back goes through the configuration, so it also works when
 * no source answered.
 */
#include "pos/tasa/sincronizar_tasa.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/nube/campos.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "core/servicios/servicios.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"

namespace tarvo::pos {

namespace {

using nlohmann::json;

constexpr const char* kGuardarTasa = "UPDATE Configuracion_Local SET tasa_bcv_nube = ? WHERE id = 1";
// Newest date first, one row. The answer is still an array, which is why the reader takes its
// front.
constexpr const char* kConsultaNube = "/rest/v1/tasa_cambiaria?select=tasa_bcv,tasa_eur,fecha&order=fecha.desc&limit=1";
// A rate answer is a few hundred bytes.
constexpr std::size_t kLimiteCuerpo = 1u << 20;

struct Candidata {
  double tasa = 0;
  std::string fecha;
};

// The body of a 200 answer as JSON, or nothing.
std::optional<json> leerJson(http::Cliente& cliente, const std::string& url, http::Cabeceras cabeceras = {}) {
  auto r = cliente.get(url, std::move(cabeceras));
  if (!r || r->estado != 200) return std::nullopt;
  // With exceptions turned off, malformed JSON comes back as a discarded value instead of a throw,
  // and counts as no answer.
  auto j = json::parse(r->cuerpo, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Zero is the mark for "no rate": negative numbers and NaN fail the test and become 0 too.
double positivo(const json& j, const char* clave) {
  const double v = nube::campoNumero(j, clave);
  return v > 0 ? v : 0;
}

std::optional<Candidata> fuenteA(http::Cliente& cliente, const std::string& base) {
  if (base.empty()) return std::nullopt;
  auto j = leerJson(cliente, base + "/bcv/current.json");
  if (!j || !j->is_object() || !j->contains("current")) return std::nullopt;
  const json& actual = (*j)["current"];
  const double usd = positivo(actual, "usd");
  if (usd <= 0) return std::nullopt;
  return Candidata{usd, nube::campoTexto(actual, "date")};
}

std::optional<Candidata> fuenteNube(App& app, http::Cliente& cliente) {
  const auto d = nube::destinoDe(app);
  if (!d.configurado()) return std::nullopt;
  auto j = leerJson(cliente, d.url + kConsultaNube, nube::cabecerasNube(d, d.clave));
  if (!j || !j->is_array() || j->empty()) return std::nullopt;
  const json& fila = j->front();
  const double tasa = positivo(fila, "tasa_bcv");
  if (tasa <= 0) return std::nullopt;
  return Candidata{tasa, nube::campoTexto(fila, "fecha")};
}

// Gives a bare number because its rate is the last resort and its date is never compared.
double fuenteC(http::Cliente& cliente, const std::string& base) {
  if (base.empty()) return 0;
  auto j = leerJson(cliente, base + "/v1/dolares/oficial");
  return j ? positivo(*j, "promedio") : 0;
}

// Today in Caracas, whatever the company's zone: the services publish the
// rate by Venezuelan date.
std::string hoyEnCaracas() {
  return fechaEmpresa(enZonaEmpresa(std::chrono::system_clock::now(), kZonaPredeterminada));
}

}  // namespace

void sincronizarTasa(App& app, const OpcionesTasa& o) {
  http::Cliente cliente(o.timeout, kLimiteCuerpo);

  auto candidata = fuenteA(cliente, o.fuentes.a);
  if (!candidata) candidata = fuenteNube(app, cliente);
  // An undated rate is taken as current.
  const bool vieja = candidata && !candidata->fecha.empty() && candidata->fecha < hoyEnCaracas();
  // C is asked when nothing was found or when the rate found is dated before today. If yesterday's
  // rate is 36.5 and C gives 36.8, 36.8 wins; if C gives nothing, 36.5 is still used.
  if (!candidata || vieja) {
    if (const double c = fuenteC(cliente, o.fuentes.c); c > 0) candidata = Candidata{c, {}};
  }
  // Without a rate the stored one stays untouched, and no event or upload follows.
  if (!candidata) return;

  const double tasa = candidata->tasa;
  // The result is dropped, so the page is told the new rate whether or not it was stored.
  if (auto db = app.db()) (void)db->ejecutar(kGuardarTasa, {tasa});
  logf("Tasa BCV actualizada: {:.6f}", tasa);
  app.emitir("tasa_actualizada", tasa);

  // The branch's cloud row carries the code and the new rate.
  const auto obtener = servicios(app).ObtenerCodigoTerminal;
  const auto subir = servicios(app).subirCodigoTerminalNube;
  if (!obtener || !subir) return;
  auto codigo = obtener(app);
  if (!codigo || codigo->empty()) return;
  // The task may outlive this call, so it holds its own copies of the function and the code. `app`
  // is held by reference and must outlive the task.
  app.tareas().lanzar("código de terminal y tasa", [&app, subir, c = *codigo](const SenalParada&) { subir(app, c); });
}

void SincronizarTasaBCV(App& app) { sincronizarTasa(app, {.fuentes = leerFuentesTasa()}); }

// A refresh that finds nothing is not an error here: the rate stored earlier is returned. Only a
// failed read of the configuration fails.
Resultado<double> ObtenerTasaBCVNubeActualizada(App& app) {
  SincronizarTasaBCV(app);
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error());
  return cfg->tasa_bcv_nube;
}

}  // namespace tarvo::pos
