#pragma once
// The real executable without a window, on free ports and a configuration
// folder of its own, reached through its bridge as the page reaches it.
// For the test executables that are given TARVO_EJECUTABLE.
//
//   pruebas::TerminalSinVentana t({{"TARVO_OPERACIONES_PRUEBA", "1"}});
//   ASSERT_TRUE(t.listo()) << t.proceso().stderrTexto();
//   auto r = t.llamar("GetConfig", "[]");
#include <httplib.h>

#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"

namespace tarvo::pruebas {

class TerminalSinVentana {
 public:
  explicit TerminalSinVentana(std::map<std::string, std::string> entorno = {}) {
    entorno.merge(std::map<std::string, std::string>{{"XDG_CONFIG_HOME", conf_.ruta().string()},
                                                     {"TARVO_SIN_VENTANA", "1"},
                                                     {"TARVO_SALTAR_MENSAJE", "1"},
                                                     {"TARVO_PUERTO", "0"},
                                                     {"TARVO_PUERTO_BLOQUEO", "0"}});
    p_ = std::make_unique<Proceso>(std::vector<std::string>{TARVO_EJECUTABLE}, entorno, salida_.ruta().string());
    if (!p_->inicio() || !p_->esperarSalida("#secreto=", pruebas::Proceso::kEsperaHolgada)) return;
    std::smatch m;
    const std::string linea = p_->stdoutTexto();
    if (!std::regex_search(linea, m, std::regex(R"(127\.0\.0\.1:(\d+)/#secreto=([0-9a-f]+))"))) return;
    cli_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(m[1]));
    cli_->set_keep_alive(true);
    // A sanitizer build parses a body of megabytes in seconds, and far
    // slower beside a full parallel test run: the wait is for a hung
    // terminal, not a slow one.
    cli_->set_read_timeout(120, 0);
    secreto_ = m[2];
  }

  bool listo() const { return cli_ != nullptr; }
  Proceso& proceso() { return *p_; }
  const CarpetaTemporal& configuracion() const { return conf_; }

  // POST /api/<op> with `cuerpo` and the launch's secret.
  httplib::Result llamar(const std::string& op, const std::string& cuerpo, const char* tipo = "application/json") {
    return cli_->Post(("/api/" + op).c_str(), {{"X-Tarvo-Secreto", secreto_}}, cuerpo, tipo);
  }

 private:
  CarpetaTemporal conf_, salida_;
  std::unique_ptr<Proceso> p_;
  std::unique_ptr<httplib::Client> cli_;
  std::string secreto_;
};

}  // namespace tarvo::pruebas
