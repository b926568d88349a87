/*
 * Sends HTTP requests through one libcurl handle per Cliente, made at the first request and kept
 * so that connections can be reused. get() and post() fill a Peticion for enviar(), which
 * validates it, builds the header list, takes the mutex, sets every option afresh and runs the
 * transfer. The body arrives through recibir(), which enforces the size limit; causa() and
 * tipoDe() turn a curl failure into a text and an error class. A status such as 404 is still a
 * Respuesta, not a failure.
 */
#include "platform/http/cliente.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>

namespace tarvo::http {

namespace {

// What one transfer shares with recibir(). It lives on the stack of enviar(), so curl's pointer to
// it is good only during that call. The excedido flag lets causa() and tipoDe() tell our own size
// limit from other write errors.
struct Receptor {
  std::string* cuerpo;
  std::size_t limite;
  CURL* curl = nullptr;
  bool excedido = false;
  bool reservado = false;
};

// curl calls this once per piece of the body, and a return value other than the piece's size
// aborts the transfer. With a limit of 1000 and 900 bytes held, a piece of 100 is accepted and one
// of 101 is refused whole.
std::size_t recibir(char* datos, std::size_t tam, std::size_t n, void* usuario) {
  auto* r = static_cast<Receptor*>(usuario);
  std::size_t total = tam * n;
  if (r->cuerpo->size() + total > r->limite) {
    r->excedido = true;
    return 0;  // curl stops with CURLE_WRITE_ERROR
  }
  // A body announced by its length is received into one buffer of that
  // size, not grown by doubling: every copy touches fresh pages, and a page
  // fault costs more than the copy.
  if (!r->reservado) {
    r->reservado = true;
    curl_off_t largo = -1;
    // The announced length is only a hint: it is -1 when unknown, and one above the limit reserves
    // nothing. The check above counts the bytes that really arrive.
    if (curl_easy_getinfo(r->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo) == CURLE_OK && largo > 0 &&
        static_cast<std::size_t>(largo) <= r->limite)
      r->cuerpo->reserve(static_cast<std::size_t>(largo));
  }
  r->cuerpo->append(datos, total);
  return total;
}

// Owns the header list, so each early return in enviar() frees it. curl does not copy the list,
// which therefore has to outlive the transfer.
struct ListaCabeceras {
  curl_slist* lista = nullptr;
  ~ListaCabeceras() { curl_slist_free_all(lista); }
  bool agregar(const std::string& linea) {
    curl_slist* nueva = curl_slist_append(lista, linea.c_str());
    // On failure the append returns null and leaves the old list intact; assigning straight to
    // lista would lose it.
    if (!nueva) return false;
    lista = nueva;
    return true;
  }
};

std::string minusculas(std::string_view s) {
  std::string r(s);
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool esquemaPermitido(std::string_view url) {
  auto p = url.find("://");
  if (p == std::string_view::npos) return false;
  auto esquema = minusculas(url.substr(0, p));
  return esquema == "http" || esquema == "https";
}

// A line break inside a value would start another header line, and a null byte would cut the C
// string handed to curl.
bool cabeceraValida(std::string_view s) {
  for (char c : s)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// The cause of a transport failure, in the words the retry policy matches.
std::string causa(CURLcode codigo, long errnoSistema, const Receptor& r, std::chrono::milliseconds timeout) {
  switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT:
      return fmt::format("timeout: sin respuesta completa en {} ms", timeout.count());
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "no such host";
    case CURLE_COULDNT_CONNECT:
      // curl uses one code for every failed connection; only the system's errno tells the reasons
      // apart.
      if (errnoSistema == ECONNREFUSED) return "connect: connection refused";
      if (errnoSistema == ETIMEDOUT) return "connect: timeout";
      if (errnoSistema == ENETUNREACH) return "connect: network is unreachable";
      if (errnoSistema == EHOSTUNREACH) return "connect: no route to host";
      return "connect: no se pudo conectar";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      if (errnoSistema == ECONNRESET || errnoSistema == EPIPE) return "connection reset by peer";
      return codigo == CURLE_SEND_ERROR ? "write: error enviando la solicitud" : "read: error leyendo la respuesta";
    case CURLE_GOT_NOTHING:
      return "EOF: el servidor cerró la conexión sin responder";
    case CURLE_PARTIAL_FILE:
      return "unexpected EOF: la conexión se cerró a mitad de la respuesta";
    case CURLE_WRITE_ERROR:
      if (r.excedido) return fmt::format("la respuesta supera el límite de {} bytes", r.limite);
      break;
    case CURLE_TOO_MANY_REDIRECTS:
      return "demasiadas redirecciones";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "redirección a un esquema no permitido (solo http y https)";
    default:
      break;
  }
  // curl's own static text: it never carries the address.
  return minusculas(curl_easy_strerror(codigo));
}

// Must agree with causa() on excedido: an oversized body or too many redirects is put down to the
// server, a refused scheme or malformed address to the request, and whatever remains to the
// network.
TipoError tipoDe(CURLcode codigo, const Receptor& r) {
  if ((codigo == CURLE_WRITE_ERROR && r.excedido) || codigo == CURLE_TOO_MANY_REDIRECTS) return TipoError::Servidor;
  if (codigo == CURLE_UNSUPPORTED_PROTOCOL || codigo == CURLE_URL_MALFORMAT) return TipoError::Validacion;
  return TipoError::Red;
}

}  // namespace

void inicializarGlobal() {
  // Clients may be constructed on several threads at once; call_once runs curl's global setup a
  // single time and makes the others wait for it.
  static std::once_flag una;
  std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Cliente::Estado {
  CURL* curl = nullptr;
  // Cleaning up the handle also closes the connections it kept.
  ~Estado() {
    if (curl) curl_easy_cleanup(curl);
  }
};

Cliente::Cliente(std::chrono::milliseconds timeout, std::size_t limiteCuerpo)
    : timeout_(timeout), limite_(limiteCuerpo), estado_(std::make_unique<Estado>()) {
  inicializarGlobal();
}

// Defined here, where Estado is complete, because the unique_ptr has to delete it.
Cliente::~Cliente() = default;

Resultado<Respuesta> Cliente::get(std::string url, Cabeceras cabeceras) {
  return enviar(Peticion{"GET", std::move(url), std::move(cabeceras), {}});
}

Resultado<Respuesta> Cliente::post(std::string url, Cabeceras cabeceras, std::string cuerpo) {
  return enviar(Peticion{"POST", std::move(url), std::move(cabeceras), std::move(cuerpo)});
}

Resultado<Respuesta> Cliente::enviar(const Peticion& p) {
  // The only form of the address that goes into error texts: the full one may carry credentials or
  // tokens in its query.
  const std::string visible = fmt::format("{} {}", p.metodo, direccionVisible(p.url));
  auto construir = [&](std::string_view motivo) {
    return fallo(fmt::format("{}: {}", visible, motivo), TipoError::Validacion);
  };
  if (!esquemaPermitido(p.url)) return construir("solo se admiten direcciones http y https");
  // The method is checked too, since it is written into the request line.
  if (!cabeceraValida(p.url) || !cabeceraValida(p.metodo)) return construir("dirección inválida");

  ListaCabeceras cabeceras;
  for (const auto& [nombre, valor] : p.cabeceras) {
    if (!cabeceraValida(nombre) || !cabeceraValida(valor)) return construir("cabecera inválida");
    // "Nombre;" is curl's way of sending a header with an empty value.
    if (!cabeceras.agregar(valor.empty() ? nombre + ";" : nombre + ": " + valor)) return construir("sin memoria");
  }
  // Bodies go at once: no 100-continue round trip.
  if (!cabeceras.agregar("Expect:")) return construir("sin memoria");

  // A curl handle serves one thread at a time, so the lock covers the whole transfer: simultaneous
  // requests on the same Cliente queue up. The checks above touch only locals and need no lock.
  std::lock_guard lk(m_);
  if (!estado_->curl) {
    estado_->curl = curl_easy_init();
    if (!estado_->curl) return construir("no se pudo crear el cliente HTTP");
  }
  CURL* c = estado_->curl;
  // Reset clears the options but keeps the live connection for reuse.
  curl_easy_reset(c);

  Respuesta respuesta;
  Receptor receptor{&respuesta.cuerpo, limite_, c};
  curl_easy_setopt(c, CURLOPT_URL, p.url.c_str());
  // Keeps curl from using signals for its timeouts, since signal handling is shared by all threads
  // of the process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Covers the whole transfer, from name lookup to the last byte; curl takes 0 as no limit.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Checked at each hop, so a redirect to another scheme ends in CURLE_UNSUPPORTED_PROTOCOL.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabeceras.lista);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recibir);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &receptor);

  // Upper case, so that "post" takes the same branches below as "POST".
  const std::string metodo = [&] {
    std::string m = p.metodo;
    for (char& ch : m) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return m;
  }();
  // These three methods go through the body options even when empty, so that a length of 0 is
  // announced.
  const bool conCuerpo = !p.cuerpo.empty() || metodo == "POST" || metodo == "PUT" || metodo == "PATCH";
  if (metodo == "GET" && p.cuerpo.empty()) {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    if (metodo == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // This option changes only the word on the request line. POST needs none, as POSTFIELDS
    // already selects it; HEAD relies on NOBODY, without which curl would wait for a body. A GET
    // with a body does pass here, or it would go out as a POST.
    if (metodo != "POST" && metodo != "HEAD") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
    if (conCuerpo) {
      // The explicit size lets a body contain null bytes. POSTFIELDS keeps the pointer without
      // copying, which works because p outlives the transfer.
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.cuerpo.size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.cuerpo.data());
    }
  }

  // Only a request sent on a kept connection is re-sent by libcurl when that
  // connection turns out dead; a fresh one that is not kept has nothing to
  // re-send.
  const bool lectura = metodo == "GET" || metodo == "HEAD" || metodo == "OPTIONS";
  if (!lectura && !p.repetible) {
    // The first option ignores kept connections and the second closes this one afterwards, so such
    // a request pays for a new connection each time.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  }

  CURLcode codigo = curl_easy_perform(c);
  // The options point at our locals; none may survive this call.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
  if (codigo != CURLE_OK) {
    long errnoSistema = 0;
    curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &errnoSistema);
    return fallo(fmt::format("{}: {}", visible, causa(codigo, errnoSistema, receptor, timeout_)),
                 tipoDe(codigo, receptor));
  }
  // curl writes a long through this pointer, so the int field cannot be passed directly.
  long estado = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
  respuesta.estado = static_cast<int>(estado);
  return respuesta;
}

// Drops the query and fragment, then the user part of the authority: "u:p@h/a?k=1" is cut to
// "u:p@h/a", its authority "u:p@h" becomes "h", and the result is "h/a".
std::string direccionVisible(std::string_view url) {
  std::size_t fin = url.find_first_of("?#");
  std::string_view sinConsulta = url.substr(0, fin);
  std::size_t esquema = sinConsulta.find("://");
  std::size_t inicioAutoridad = esquema == std::string_view::npos ? 0 : esquema + 3;
  std::size_t finAutoridad = sinConsulta.find('/', inicioAutoridad);
  if (finAutoridad == std::string_view::npos) finAutoridad = sinConsulta.size();
  std::string_view autoridad = sinConsulta.substr(inicioAutoridad, finAutoridad - inicioAutoridad);
  // The last "@" counts, in case the password holds one: "u:a@b@h" gives "h". An "@" in the path
  // lies outside the authority and stays.
  if (auto arroba = autoridad.rfind('@'); arroba != std::string_view::npos) autoridad = autoridad.substr(arroba + 1);
  std::string r(sinConsulta.substr(0, inicioAutoridad));
  r.append(autoridad);
  r.append(sinConsulta.substr(finAutoridad));
  return r;
}

// The views point at string literals and stay valid for good. A code outside the table, such as
// 299, gives an empty text, so callers need the number as well.
std::string_view textoEstado(int estado) {
  switch (estado) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 425: return "Too Early";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

}  // namespace tarvo::http
