/*
 * Asks CUPS for its queues and prints raw documents through it; drawn ones go to
 * abrirDispositivoCups. imprimirRaw checks that the queue exists, creates a job and lets
 * enviarDocumento send the bytes under the job's time limit, and a stage that fails ends the call
 * with its own error.
 */
#include "platform/impresion/cola_cups.h"

#include <cups/cups.h>
#include <fmt/format.h>

#include <cstdlib>
#include <string>

#include "platform/impresion/dispositivo_cups.h"
#include "platform/impresion/trabajo_cups.h"

namespace tarvo::impresion {

namespace {

class ColaCups final : public ColaImpresion {
 public:
  explicit ColaCups(OpcionesCups o) : o_(o) {}

  std::vector<std::string> destinos() override {
    Conexion c;
    if (!c) return {};
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(c.get(), &dests);
    std::vector<std::string> nombres;
    // An entry with an instance is a saved set of options for a queue, not another queue, so it is
    // left out.
    for (int i = 0; i < n; ++i)
      if (!dests[i].instance) nombres.emplace_back(dests[i].name);
    cupsFreeDests(n, dests);
    return nombres;
  }

  Resultado<void> imprimirRaw(const std::string& impresora, std::string_view datos) override {
    Conexion c;
    if (!c) return fallo(fmt::format(kNoAbre, impresora, kSinServicio), TipoError::Red);
    http_t* http = c.get();
    cups_dest_t* dest = cupsGetNamedDest(http, impresora.c_str(), nullptr);
    if (!dest) return fallo(fmt::format(kNoAbre, impresora, razonCups()), TipoError::NoEncontrado);
    cupsFreeDests(1, dest);

    int trabajo = cupsCreateJob(http, impresora.c_str(), kTituloRaw, 0, nullptr);
    if (trabajo == 0) return fallo(fmt::format(kNoInicia, impresora, razonCups()));
    return enviarDocumento(http, impresora, trabajo, kTituloRaw, CUPS_FORMAT_RAW, datos, o_.limiteTrabajo);
  }

  Resultado<std::unique_ptr<DispositivoDibujo>> abrirDispositivo(const std::string& impresora) override {
    return abrirDispositivoCups(impresora, o_.limiteTrabajo);
  }

 private:
  OpcionesCups o_;
};

}  // namespace

OpcionesCups opcionesCupsDeEntorno() {
  OpcionesCups o;
  if (const char* v = std::getenv("TARVO_PRINT_JOB_TIMEOUT_S"); v && *v) {
    char* fin = nullptr;
    long s = std::strtol(v, &fin, 10);
    // "20" gives 20 s; "20s", "0" and "4000" leave the default from kLimiteTrabajo. A number too
    // large for long comes back as the type's limit and fails the range test.
    if (*fin == '\0' && s >= 1 && s <= 3600) o.limiteTrabajo = std::chrono::seconds(s);
  }
  return o;
}

std::unique_ptr<ColaImpresion> crearColaCups(OpcionesCups opciones) { return std::make_unique<ColaCups>(opciones); }

}  // namespace tarvo::impresion
