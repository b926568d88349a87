/*
 * Finds out whether a newer version is published. CheckForUpdates gathers the base addresses,
 * comprobarActualizaciones tries the manifest addresses until one gives a usable manifest, and
 * compareVersions sets its version against the running one. A failed check comes back as an
 * ordinary result with its error text filled in. A background task repeats the check and emits an
 * event only when there is an update.
 */
#include "core/actualizacion/actualizacion.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>

#include "core/actualizacion/ajustes_instalacion.h"
#include "core/app/app.h"
#include "core/nube/destino.h"

namespace tarvo {

namespace {

// Splits at the dots and gives at least one piece, so "" becomes {0}. "v1.10.3" becomes {1, 10,
// 3}, and "1.4-beta.2" becomes {1, 0, 2} because "4-beta" is not wholly a number.
std::vector<long long> piezas(std::string_view v) {
  std::string t = nube::recortar(v);
  std::string_view s = t;
  if (!s.empty() && s.front() == 'v') s.remove_prefix(1);
  std::vector<long long> r;
  for (;;) {
    std::size_t punto = s.find('.');
    std::string_view p = s.substr(0, punto);
    // A sign is allowed, as in "+2" or "-1"; nothing else but digits.
    std::string_view digitos = p;
    // from_chars reads a minus but not a plus, so the plus is dropped first. "+-2" is emptied
    // here, or it would pass as -2.
    if (!digitos.empty() && digitos.front() == '+') {
      digitos.remove_prefix(1);
      if (!digitos.empty() && digitos.front() == '-') digitos = {};
    }
    long long n = 0;
    auto [fin, ec] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
    // The end check rejects "3rc", which from_chars would read as 3; ec rejects a number too large
    // for long long.
    bool entero = !digitos.empty() && ec == std::errc() && fin == digitos.data() + digitos.size();
    r.push_back(entero ? n : 0);
    if (punto == std::string_view::npos) break;
    s.remove_prefix(punto + 1);
  }
  return r;
}

template <class T>
void leer(const nlohmann::json& j, const char* clave, T& destino) {
  // A null counts as a missing key. A value of the wrong type makes get_to throw, which
  // fetchManifest turns into an error.
  if (auto it = j.find(clave); it != j.end() && !it->is_null()) it->get_to(destino);
}

}  // namespace

void from_json(const nlohmann::json& j, RemoteVersionManifest& m) {
  // On an array or a number, find would just give end() and the manifest would come out empty but
  // valid. Throwing makes the answer a failure, so the next source is tried.
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "el manifiesto no es un objeto JSON", &j);
  leer(j, "version", m.version);
  leer(j, "build_date", m.build_date);
  leer(j, "min_version", m.min_version);
  leer(j, "download_url", m.download_url);
  leer(j, "title", m.title);
  leer(j, "changelog", m.changelog);
  leer(j, "mandatory", m.mandatory);
}

void to_json(nlohmann::json& j, const UpdateCheckResult& r) {
  j = nlohmann::json{{"current_version", r.current_version},
                     {"latest_version", r.latest_version},
                     {"has_update", r.has_update},
                     {"download_url", r.download_url},
                     {"title", r.title},
                     {"changelog", r.changelog},
                     {"mandatory", r.mandatory}};
  if (!r.error.empty()) j["error"] = r.error;
}

int compareVersions(std::string_view a, std::string_view b) {
  auto pa = piezas(a);
  auto pb = piezas(b);
  std::size_t n = std::max(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Pieces compare as numbers, so 1.10 is above 1.9, and the padding with 0 makes 1.2 equal to
    // 1.2.0.
    long long x = i < pa.size() ? pa[i] : 0;
    long long y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

std::string conMarcaAntiCache(std::string_view url) {
  auto ahora = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // At second 1700000000, "a?b=1" becomes "a?b=1&t=1700000000", an address that a cache on the way
  // has not stored yet.
  return fmt::format("{}{}t={}", url, url.find('?') == std::string_view::npos ? '?' : '&', ahora.count());
}

Resultado<RemoteVersionManifest> fetchManifest(http::Cliente& cliente, const std::string& url) {
  if (url.empty()) return fallo("dirección del manifiesto no configurada", TipoError::Validacion);
  auto r = cliente.get(conMarcaAntiCache(url), {{"Cache-Control", "no-cache, no-store, must-revalidate"},
                                                {"Pragma", "no-cache"},
                                                {"User-Agent", std::string(kAgenteUsuario)}});
  if (!r) return fallo(r.error());
  if (r->estado != 200) return fallo(fmt::format("HTTP {}", r->estado), TipoError::Servidor);
  try {
    // Both the parser and from_json throw types derived from json::exception, so one catch covers
    // bad syntax and bad types.
    return nlohmann::json::parse(r->cuerpo).get<RemoteVersionManifest>();
  } catch (const nlohmann::json::exception& e) {
    return fallo(fmt::format("manifiesto inválido: {}", e.what()), TipoError::Servidor);
  }
}

std::string direccionInstaladorPorDefecto(std::string_view baseNube) {
  return fmt::format("{}/storage/v1/object/public/pos-releases/tarvo-pos-setup.exe", baseNube);
}

UpdateCheckResult comprobarActualizaciones(const FuentesManifiesto& fuentes, http::Cliente& cliente) {
  UpdateCheckResult r;
  // Set before any request, so it stands when every source fails or the manifest names no address.
  r.download_url = direccionInstaladorPorDefecto(fuentes.nube);
  // An unconfigured base leaves its source empty: it fails without a request.
  const std::string direcciones[] = {
      fuentes.nube.empty() ? "" : fuentes.nube + "/storage/v1/object/public/pos-releases/version.json",
      fuentes.web.empty() ? "" : fuentes.web + "/api/pos/version",
      fuentes.web.empty() ? "" : fuentes.web + "/downloads/version.json",
  };
  // Overwritten in the first pass. When all fail, the message below carries the error of the last
  // source tried.
  Resultado<RemoteVersionManifest> m = fallo("sin fuentes");
  for (const auto& d : direcciones) {
    m = fetchManifest(cliente, d);
    if (m) break;
  }
  if (!m) {
    r.error = "No se pudo conectar al servidor de actualizaciones: " + m.error().mensaje;
    return r;
  }
  r.latest_version = m->version;
  if (!m->download_url.empty()) r.download_url = m->download_url;
  r.title = m->title;
  r.changelog = m->changelog;
  r.mandatory = m->mandatory;
  // An equal or older published version gives false, though latest_version still shows it.
  r.has_update = compareVersions(m->version, kVersionApp) == 1;
  return r;
}

std::string GetAppVersion() { return std::string(kVersionApp); }

FuentesManifiesto fuentesManifiesto(App& app) {
  FuentesManifiesto f;
  f.nube = nube::destinoDe(app).url;
  f.web = leerAjustesActualizacion().web;
  return f;
}

UpdateCheckResult CheckForUpdates(App& app) {
  http::Cliente cliente(std::chrono::seconds(7), 1u << 20);
  return comprobarActualizaciones(fuentesManifiesto(app), cliente);
}

Resultado<void> AbrirNovedades(App& app) {
  // The address comes from the installation, never from the page.
  std::string web = leerAjustesActualizacion().web;
  if (web.empty()) return fallo("dirección de la aplicación web no configurada", TipoError::Validacion);
  auto* ctx = app.ctx();
  if (!ctx) return fallo("la ventana no está lista");
  return ctx->abrirEnNavegador(web + "/novedades");
}

void iniciarComprobacionActualizaciones(App& app, Tareas& tareas, std::chrono::steady_clock::duration primera,
                                        std::chrono::steady_clock::duration periodo) {
  // The task holds app by reference, so app must outlive it. The window is looked for before each
  // check, and its absence ends the task for good. A failed check emits nothing and is simply
  // tried again after the next period.
  tareas.lanzar("comprobación de actualizaciones", [&app, primera, periodo](const SenalParada& parada) {
    if (parada.esperar(primera)) return;
    while (app.ctx()) {
      UpdateCheckResult r = CheckForUpdates(app);
      if (r.has_update) app.emitir("update_available", r);
      if (parada.esperar(periodo)) return;
    }
  });
}

}  // namespace tarvo
