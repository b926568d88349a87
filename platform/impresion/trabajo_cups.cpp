/*
 * Carries a CUPS job from its first data byte to its final state. The sender starts the document,
 * writes it in pieces, finishes it and then polls the job over the same connection until it
 * completes, stops or runs out of time. Each failure path reads the reason first and then cancels
 * the job through a second, short-lived connection. The IPP helpers build a request, take what
 * they need from the answer and free it.
 */
#include "platform/impresion/trabajo_cups.h"

#include <fmt/format.h>

#include <optional>
#include <thread>

#include "platform/impresion/cola_cups.h"

namespace tarvo::impresion {

namespace {

constexpr const char* kNoCompleta = "la impresora '{}' no completó el trabajo: {}";

// The zero tag matches an attribute of whatever type; a missing attribute or one without text
// becomes an empty string.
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

// The assembler escapes the path, so a printer called "Caja 1" yields /printers/Caja%201.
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
  // cupsDoRequest frees the request itself, so only the response is left to delete.
  ipp_t* resp = cupsDoRequest(http, req, "/");
  if (!resp) return std::nullopt;
  std::optional<EstadoTrabajo> r;
  // An answer without a job state, such as an error reply, also counts as none.
  if (ipp_attribute_t* a = ippFindAttribute(resp, "job-state", IPP_TAG_ENUM)) {
    r = EstadoTrabajo{static_cast<ipp_jstate_t>(ippGetInteger(a, 0)), textoAtributo(resp, "job-printer-state-message")};
  }
  ippDelete(resp);
  return r;
}

// Empty both when nothing answers and when the printer has no message; the caller then falls back
// on the job's own text.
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

// Polls until the job ends or the limit passes. The steady clock keeps the limit right when the
// system time is changed. A poll without an answer is not a failure by itself: it is tried again
// until the deadline.
Resultado<void> esperarFin(http_t* http, const std::string& impresora, int trabajo, std::chrono::seconds limite) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  while (true) {
    auto e = estadoTrabajo(http, trabajo);
    // Completed has to be tested first: its value is the highest of the job states, so the next
    // comparison, which picks out stopped, cancelled and aborted, would catch it too.
    if (e && e->estado == IPP_JSTATE_COMPLETED) return {};
    if (e && e->estado >= IPP_JSTATE_STOPPED) {
      std::string m = mensajeImpresora(http, impresora);
      // The printer's message is preferred, then the job's, and last a fixed name for the state.
      if (m.empty()) m = e->mensaje.empty() ? nombreEstado(e->estado) : e->mensaje;
      cancelarTrabajo(impresora, trabajo);
      return fallo(fmt::format(kNoCompleta, impresora, m), TipoError::Red);
    }
    // Checked after the query, so even a limit of 0 asks for the state once.
    if (std::chrono::steady_clock::now() >= fin) {
      cancelarTrabajo(impresora, trabajo);
      return fallo(errorSinRespuesta(impresora, limite));
    }
    std::this_thread::sleep_for(kPausaSondeo);
  }
}

}  // namespace

// A blocking connection over IPv4 or IPv6 that gives up after 5000 ms; the handle is then null,
// which callers test through operator bool.
Conexion::Conexion()
    : h_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr)) {}

Conexion::~Conexion() {
  if (h_) httpClose(h_);
}

std::string razonCups() {
  // The scheduler's own texts are English: the cashier reads these.
  switch (cupsLastError()) {
    // The callers ask only after a failure, so an OK status holds no reason of its own and is
    // reported as the service being unavailable.
    case IPP_STATUS_OK:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL: return kSinServicio;
    case IPP_STATUS_ERROR_NOT_FOUND: return "la impresora no existe";
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return "la impresora no acepta trabajos";
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED: return "sin permiso para imprimir en ella";
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED: return "no acepta el formato del documento";
    // Other codes are shown as at least four hex digits: a bad request reads 0x0400.
    default: return fmt::format("el servicio de impresión respondió con el error 0x{:04x}", static_cast<int>(cupsLastError()));
  }
}

void cancelarTrabajo(const std::string& impresora, int trabajo) {
  Conexion c;
  // Cancelling is best effort: without a connection nothing happens, and the result is not
  // reported. The final 0 cancels the job without purging it.
  if (c) cupsCancelJob2(c.get(), impresora.c_str(), trabajo, 0);
}

// The job must already exist. The calls have to run in this order on one connection: start, write,
// finish, then wait.
Resultado<void> enviarDocumento(http_t* http, const std::string& impresora, int trabajo, const char* titulo,
                                const char* formato, std::string_view datos, std::chrono::seconds limite) {
  if (cupsStartDocument(http, impresora.c_str(), trabajo, titulo, formato, 1) != HTTP_STATUS_CONTINUE) {
    // The reason is copied before cancelling, because the cancel makes CUPS calls of its own that
    // replace the last error on this thread.
    std::string r = razonCups();
    cancelarTrabajo(impresora, trabajo);
    return fallo(fmt::format(kNoInicia, impresora, r));
  }
  constexpr std::size_t kTrozo = 64 * 1024;
  // Pieces of 64 KiB: 150000 bytes go out as 65536, 65536 and 18928.
  for (std::size_t i = 0; i < datos.size(); i += kTrozo) {
    std::size_t n = std::min(kTrozo, datos.size() - i);
    if (cupsWriteRequestData(http, datos.data() + i, n) != HTTP_STATUS_CONTINUE) {
      // Taken before the finish below, which would overwrite it; the finish closes the half-sent
      // request.
      std::string r = razonCups();
      (void)cupsFinishDocument(http, impresora.c_str());
      cancelarTrabajo(impresora, trabajo);
      return fallo(fmt::format(kNoEnvia, impresora, r), TipoError::Red);
    }
  }
  // The scheduler takes the data only when the finish answers: its
  // refusal is the write's failure.
  if (cupsFinishDocument(http, impresora.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    // The success codes end at the one compared with, so a document accepted with some attributes
    // ignored does not land here.
    std::string r = razonCups();
    cancelarTrabajo(impresora, trabajo);
    return fallo(fmt::format(kNoEnvia, impresora, r), TipoError::Red);
  }
  return esperarFin(http, impresora, trabajo, limite);
}

}  // namespace tarvo::impresion
