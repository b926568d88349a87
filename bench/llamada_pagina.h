#pragma once
// The page's call as the back-office benchmarks make it: one keep-alive
// libcurl client on loopback posting a JSON array to /api/<Operacion>. The
// program answers behind its real bridge, with the operations its
// subsystem registers; a reference answers behind a bare libmicrohttpd
// server (the bridge's own library) that runs its handler on the loop's
// thread. Both sides are timed from the call to the whole answer.
#include <curl/curl.h>
#include <microhttpd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "bench/curl_crudo.h"
#include "platform/aleatorio.h"
#include "platform/puente/servidor.h"

namespace tarvo::bench {

class ClientePagina {
 public:
  ClientePagina(std::uint16_t puerto, const std::string& secreto)
      : base_("http://127.0.0.1:" + std::to_string(puerto) + "/api/") {
    cab_ = curl_slist_append(cab_, "Content-Type: application/json");
    cab_ = curl_slist_append(cab_, ("X-Tarvo-Secreto: " + secreto).c_str());
    curl_easy_setopt(c_.h, CURLOPT_HTTPHEADER, cab_);
    curl_easy_setopt(c_.h, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(c_.h, CURLOPT_WRITEFUNCTION, &guardar);
  }
  ~ClientePagina() { curl_slist_free_all(cab_); }
  ClientePagina(const ClientePagina&) = delete;
  ClientePagina& operator=(const ClientePagina&) = delete;

  // The answer's body, valid until the next call; empty when the call
  // failed or was refused. One buffer serves every call, so that neither
  // side pays for growing the page's copy of a large answer.
  const std::string& llamar(const std::string& operacion, const std::string& argumentos) {
    cuerpo_.clear();
    const std::string url = base_ + operacion;
    curl_easy_setopt(c_.h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c_.h, CURLOPT_POSTFIELDS, argumentos.data());
    curl_easy_setopt(c_.h, CURLOPT_POSTFIELDSIZE, static_cast<long>(argumentos.size()));
    curl_easy_setopt(c_.h, CURLOPT_WRITEDATA, &cuerpo_);
    long estado = 0;
    if (curl_easy_perform(c_.h) == CURLE_OK) curl_easy_getinfo(c_.h, CURLINFO_RESPONSE_CODE, &estado);
    if (estado != 200) cuerpo_.clear();
    return cuerpo_;
  }

 private:
  Curl c_;
  curl_slist* cab_ = nullptr;
  std::string base_;
  std::string cuerpo_;
};

// The program's bridge on a free port over the operations `registrar` adds.
class PuentePrograma {
 public:
  explicit PuentePrograma(const std::function<void(puente::RegistroOperaciones&)>& registrar) {
    registrar(ops_);
    puente::OpcionesServidor o;
    o.puerto = 0;
    o.secreto = secretoAleatorioHex(32);
    srv_ = std::make_unique<puente::ServidorPuente>(ops_, std::span<const ArchivoPagina>{}, o);
    if (auto p = srv_->iniciar()) cliente_ = std::make_unique<ClientePagina>(*p, srv_->secreto());
  }
  // Null when the bridge did not start.
  ClientePagina* cliente() { return cliente_.get(); }

 private:
  puente::RegistroOperaciones ops_;
  std::unique_ptr<puente::ServidorPuente> srv_;
  std::unique_ptr<ClientePagina> cliente_;
};

// A bare server whose every POST is answered by `responder(body)`.
class ServidorCrudo {
 public:
  using Responder = std::function<std::string(const std::string& cuerpo)>;
  explicit ServidorCrudo(Responder r) : responder_(std::move(r)) {
    d_ = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &atender, this,
                          MHD_OPTION_NOTIFY_COMPLETED, &terminar, nullptr, MHD_OPTION_END);
    if (d_) cliente_ = std::make_unique<ClientePagina>(MHD_get_daemon_info(d_, MHD_DAEMON_INFO_BIND_PORT)->port, "");
  }
  ~ServidorCrudo() {
    cliente_.reset();
    if (d_) MHD_stop_daemon(d_);
  }
  ServidorCrudo(const ServidorCrudo&) = delete;
  ServidorCrudo& operator=(const ServidorCrudo&) = delete;
  ClientePagina* cliente() { return cliente_.get(); }

 private:
  static MHD_Result atender(void* yo, MHD_Connection* c, const char*, const char*, const char*, const char* datos,
                            std::size_t* n, void** cc) {
    auto* cuerpo = static_cast<std::string*>(*cc);
    if (!cuerpo) {
      *cc = new std::string;
      return MHD_YES;
    }
    if (*n) {
      cuerpo->append(datos, *n);
      *n = 0;
      return MHD_YES;
    }
    std::string texto = static_cast<ServidorCrudo*>(yo)->responder_(*cuerpo);
    MHD_Response* r = MHD_create_response_from_buffer(texto.size(), texto.data(), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(r, "Content-Type", "application/json");
    const MHD_Result ok = MHD_queue_response(c, 200, r);
    MHD_destroy_response(r);
    return ok;
  }
  static void terminar(void*, MHD_Connection*, void** cc, MHD_RequestTerminationCode) {
    delete static_cast<std::string*>(*cc);
    *cc = nullptr;
  }

  Responder responder_;
  MHD_Daemon* d_ = nullptr;
  std::unique_ptr<ClientePagina> cliente_;
};

}  // namespace tarvo::bench
