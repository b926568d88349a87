#include "platform/impresion/cola_cups.h"

#include <cups/cups.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace tarvo::impresion {

namespace {

constexpr const char* kNoAbre = "no se pudo abrir la impresora '{}': {}";
constexpr const char* kNoInicia = "no se pudo iniciar la impresión en '{}': {}";
constexpr const char* kNoEnvia = "error enviando datos a la impresora '{}': {}";
constexpr const char* kNoCompleta = "la impresora '{}' no completó el trabajo: {}";
constexpr const char* kNoResponde = "la impresora '{}' no respondió en {} s";
constexpr const char* kSinServicio = "el servicio de impresión no está disponible";

// One connection to the scheduler, closed with the object.
class Conexion {
 public:
  Conexion() : h_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr)) {}
  ~Conexion() {
    if (h_) httpClose(h_);
  }
  Conexion(const Conexion&) = delete;
  Conexion& operator=(const Conexion&) = delete;
  http_t* get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  http_t* h_;
};

std::string razon() {
  const char* r = cupsLastErrorString();
  return r && *r ? r : kSinServicio;
}

std::string textoAtributo(ipp_t* resp, const char* nombre) {
  ipp_attribute_t* a = ippFindAttribute(resp, nombre, IPP_TAG_ZERO);
  const char* v = a ? ippGetString(a, 0, nullptr) : nullptr;
  return v ? v : "";
}

std::string uriTrabajo(int trabajo) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", trabajo);
  return uri;
}

std::string uriImpresora(const std::string& impresora) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   impresora.c_str());
  return uri;
}

struct EstadoTrabajo {
  ipp_jstate_t estado = IPP_JSTATE_PENDING;
  std::string mensaje;  // what the printer last said about the job
};

// Get-Job-Attributes; none when the scheduler does not answer.
std::optional<EstadoTrabajo> estadoTrabajo(http_t* http, int trabajo) {
  ipp_t* req = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uriTrabajo(trabajo).c_str());
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const kAtributos[] = {"job-state", "job-printer-state-message"};
  ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAtributos);
  ipp_t* resp = cupsDoRequest(http, req, "/");
  if (!resp) return std::nullopt;
  std::optional<EstadoTrabajo> r;
  if (ipp_attribute_t* a = ippFindAttribute(resp, "job-state", IPP_TAG_ENUM)) {
    r = EstadoTrabajo{static_cast<ipp_jstate_t>(ippGetInteger(a, 0)), textoAtributo(resp, "job-printer-state-message")};
  }
  ippDelete(resp);
  return r;
}

std::string mensajeImpresora(http_t* http, const std::string& impresora) {
  ipp_t* req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uriImpresora(impresora).c_str());
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
  ipp_t* resp = cupsDoRequest(http, req, "/");
  if (!resp) return {};
  std::string m = textoAtributo(resp, "printer-state-message");
  ippDelete(resp);
  return m;
}

const char* nombreEstado(ipp_jstate_t e) {
  switch (e) {
    case IPP_JSTATE_STOPPED: return "trabajo detenido";
    case IPP_JSTATE_CANCELED: return "trabajo cancelado";
    case IPP_JSTATE_ABORTED: return "trabajo abortado";
    default: return "trabajo sin terminar";
  }
}

// On a connection of its own: the one the document went through may be
// in the middle of a broken request.
void cancelar(const std::string& impresora, int trabajo) {
  Conexion c;
  if (c) cupsCancelJob2(c.get(), impresora.c_str(), trabajo, 0);
}

class ColaCups final : public ColaImpresion {
 public:
  explicit ColaCups(OpcionesCups o) : o_(o) {}

  std::vector<std::string> destinos() override {
    Conexion c;
    if (!c) return {};
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(c.get(), &dests);
    std::vector<std::string> nombres;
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
    if (!dest) return fallo(fmt::format(kNoAbre, impresora, razon()), TipoError::NoEncontrado);
    cupsFreeDests(1, dest);

    int trabajo = cupsCreateJob(http, impresora.c_str(), kTituloRaw, 0, nullptr);
    if (trabajo == 0) return fallo(fmt::format(kNoInicia, impresora, razon()));

    if (cupsStartDocument(http, impresora.c_str(), trabajo, kTituloRaw, CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      std::string r = razon();
      cancelar(impresora, trabajo);
      return fallo(fmt::format(kNoInicia, impresora, r));
    }
    constexpr std::size_t kTrozo = 64 * 1024;
    for (std::size_t i = 0; i < datos.size(); i += kTrozo) {
      std::size_t n = std::min(kTrozo, datos.size() - i);
      if (cupsWriteRequestData(http, datos.data() + i, n) != HTTP_STATUS_CONTINUE) {
        std::string r = razon();
        (void)cupsFinishDocument(http, impresora.c_str());
        cancelar(impresora, trabajo);
        return fallo(fmt::format(kNoEnvia, impresora, r), TipoError::Red);
      }
    }
    // The scheduler takes the data only when the finish answers: its
    // refusal is the write's failure.
    if (cupsFinishDocument(http, impresora.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
      std::string r = razon();
      cancelar(impresora, trabajo);
      return fallo(fmt::format(kNoEnvia, impresora, r), TipoError::Red);
    }
    return esperarFin(http, impresora, trabajo);
  }

 private:
  Resultado<void> esperarFin(http_t* http, const std::string& impresora, int trabajo) {
    const auto limite = std::chrono::steady_clock::now() + o_.limiteTrabajo;
    while (true) {
      auto e = estadoTrabajo(http, trabajo);
      if (e && e->estado == IPP_JSTATE_COMPLETED) return {};
      if (e && e->estado >= IPP_JSTATE_STOPPED) {
        std::string m = mensajeImpresora(http, impresora);
        if (m.empty()) m = e->mensaje.empty() ? nombreEstado(e->estado) : e->mensaje;
        cancelar(impresora, trabajo);
        return fallo(fmt::format(kNoCompleta, impresora, m), TipoError::Red);
      }
      if (std::chrono::steady_clock::now() >= limite) {
        cancelar(impresora, trabajo);
        return fallo(fmt::format(kNoResponde, impresora, o_.limiteTrabajo.count()), TipoError::Red);
      }
      std::this_thread::sleep_for(kPausaSondeo);
    }
  }

  OpcionesCups o_;
};

}  // namespace

OpcionesCups opcionesCupsDeEntorno() {
  OpcionesCups o;
  if (const char* v = std::getenv("TARVO_PRINT_JOB_TIMEOUT_S"); v && *v) {
    char* fin = nullptr;
    long s = std::strtol(v, &fin, 10);
    if (*fin == '\0' && s >= 1 && s <= 3600) o.limiteTrabajo = std::chrono::seconds(s);
  }
  return o;
}

std::unique_ptr<ColaImpresion> crearColaCups(OpcionesCups opciones) { return std::make_unique<ColaCups>(opciones); }

}  // namespace tarvo::impresion
