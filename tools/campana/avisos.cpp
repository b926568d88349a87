/*
 * A background thread keeps an HTTP event stream open to the address and secret that
 * puente_.destino() gives, and connects again when it ends. During a transfer libcurl calls three
 * free functions, which reach the closures of the current connection through a Flujo: they note
 * the opening, split the body into events and decide whether to go on. Events and listening
 * stretches are stamped with the value of solicitudes_() at that moment, which lets escuchaba()
 * answer for a given count. The lists are shared with callers under m_.
 */
#include "avisos.h"

#include <curl/curl.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace campana {

namespace {

struct Flujo {
  OyenteAvisos* yo;
  std::function<void()> alAbrir;
  std::function<void(const std::string&, const std::string&)> alAviso;
  std::function<bool()> seguir;
  // Bytes not yet closed by a blank line, since one event may arrive over several writes.
  std::string resto;
};

size_t cabecera(char* p, size_t t, size_t n, void* d) {
  auto* f = static_cast<Flujo*>(d);
  const std::string linea(p, t * n);
  if (linea.rfind("HTTP/", 0) == 0 && linea.find(" 200") != std::string::npos) f->alAbrir();
  // Returning any other count would make libcurl abort the transfer.
  return t * n;
}

// Frames "event: X\ndata: Y\n\n".
size_t datos(char* p, size_t t, size_t n, void* d) {
  auto* f = static_cast<Flujo*>(d);
  f->resto.append(p, t * n);
  for (size_t fin; (fin = f->resto.find("\n\n")) != std::string::npos;) {
    const std::string trama = f->resto.substr(0, fin);
    f->resto.erase(0, fin + 2);
    std::string evento, dato;
    size_t i = 0;
    while (i <= trama.size()) {
      size_t j = trama.find('\n', i);
      if (j == std::string::npos) j = trama.size();
      const std::string l = trama.substr(i, j - i);
      if (l.rfind("event: ", 0) == 0) evento = l.substr(7);
      else if (l.rfind("data: ", 0) == 0) dato = l.substr(6);
      i = j + 1;
    }
    if (!evento.empty()) f->alAviso(evento, dato);
  }
  return t * n;
}

int progreso(void* d, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero result aborts the transfer; this is how a silent stream is ended when the listener
  // stops.
  return static_cast<Flujo*>(d)->seguir() ? 0 : 1;
}

}  // namespace

OyenteAvisos::OyenteAvisos(Puente& puente, std::function<uint64_t()> solicitudes)
    : puente_(puente), solicitudes_(std::move(solicitudes)), hilo_([this] { correr(); }) {}

OyenteAvisos::~OyenteAvisos() { detener(); }

void OyenteAvisos::detener() {
  // The flag goes up before the join, or the thread would never leave its loop. A second call
  // finds nothing to join.
  parar_ = true;
  if (hilo_.joinable()) hilo_.join();
}

std::vector<Aviso> OyenteAvisos::avisos() const {
  std::lock_guard g(m_);
  return avisos_;
}

bool OyenteAvisos::escuchaba(uint64_t n, uint64_t margen) const {
  std::lock_guard g(m_);
  // With a stretch from 5 to 12 and a margin of 3, 9 is covered because 12 >= 9 + 3, but 10 is
  // not.
  for (const auto& [desde, hasta] : tramos_)
    if (desde <= n && hasta >= n + margen) return true;
  return false;
}

void OyenteAvisos::correr() {
  while (!parar_) {
    const auto [origen, secreto] = puente_.destino();
    if (origen.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    bool abierto = false;
    Flujo f{this,
            [&] {
              std::lock_guard g(m_);
              tramos_.emplace_back(solicitudes_(), kAbierto);
              abierto = true;
            },
            [&](const std::string& evento, const std::string& dato) {
              // Parsing without exceptions: a JSON string is stored unquoted, while other JSON or
              // malformed text is kept as received.
              const auto j = nlohmann::json::parse(dato, nullptr, false);
              std::lock_guard g(m_);
              avisos_.push_back({evento, j.is_string() ? j.get<std::string>() : dato, solicitudes_()});
            },
            // A restart changes the secret: the stream of the old process is gone.
            [&, s = secreto] { return !parar_ && puente_.destino().second == s; },
            {}};
    CURL* c = curl_easy_init();
    const std::string url = origen + "/api/eventos?secreto=" + secreto;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, cabecera);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &f);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, datos);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &f);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progreso);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &f);
    (void)curl_easy_perform(c);
    curl_easy_cleanup(c);
    if (abierto) {
      std::lock_guard g(m_);
      // Only this thread adds stretches, so the last one belongs to the connection that has just
      // ended.
      tramos_.back().second = solicitudes_();
    }
    if (!parar_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace campana
