/*
 * Makes one blocking HTTP request with libcurl and gathers the answer in a string. Each call has
 * its own handle and closes its connection afterwards. A transport failure leaves the status at
 * zero and fills the error.
 */
#include "http.h"

#include <curl/curl.h>

namespace campana {

namespace {
size_t escribir(char* p, size_t t, size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(p, t * n);
  // Any other count would make libcurl abort the transfer.
  return t * n;
}
}  // namespace

RespuestaHttp pedir(const std::string& metodo, const std::string& url, const std::vector<std::string>& cabeceras,
                    const std::string& cuerpo, std::chrono::seconds limite) {
  RespuestaHttp r;
  CURL* c = curl_easy_init();
  if (!c) {
    r.error = "curl_easy_init";
    return r;
  }
  curl_slist* lista = nullptr;
  for (const auto& h : cabeceras) lista = curl_slist_append(lista, h.c_str());
  // An empty Expect header keeps libcurl from waiting for a 100 Continue before sending the body.
  lista = curl_slist_append(lista, "Expect:");
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista);
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());
  if (metodo != "GET") {
    // libcurl does not copy the body, so it must stay alive until the transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, cuerpo.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(cuerpo.size()));
  }
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(limite.count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, escribir);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.cuerpo);
  const CURLcode codigo = curl_easy_perform(c);
  if (codigo == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.estado);
  else r.error = curl_easy_strerror(codigo);
  curl_slist_free_all(lista);
  curl_easy_cleanup(c);
  return r;
}

}  // namespace campana
