#pragma once
// The bare libcurl side of the cloud benchmarks: one request on a fresh
// handle, as the program's own client opens one connection per call.
#include <curl/curl.h>

#include <string>

namespace tarvo::bench {

struct Curl {
  CURL* h = curl_easy_init();
  ~Curl() { curl_easy_cleanup(h); }
};

inline size_t guardar(char* p, size_t t, size_t n, void* d) {
  static_cast<std::string*>(d)->append(p, t * n);
  return t * n;
}

// One request on a fresh handle; the status, 0 when it never arrived.
inline long enviar(const std::string& metodo, const std::string& url, const std::string& clave, const std::string& token,
                   const std::string& cuerpo, std::string& respuesta) {
  Curl c;
  curl_slist* cab = nullptr;
  cab = curl_slist_append(cab, ("apikey: " + clave).c_str());
  cab = curl_slist_append(cab, ("Authorization: Bearer " + token).c_str());
  if (!cuerpo.empty()) {
    cab = curl_slist_append(cab, "Content-Type: application/json");
    cab = curl_slist_append(cab, "Prefer: resolution=merge-duplicates,return=minimal");
  }
  curl_easy_setopt(c.h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c.h, CURLOPT_CUSTOMREQUEST, metodo.c_str());
  curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, cab);
  if (!cuerpo.empty()) {
    curl_easy_setopt(c.h, CURLOPT_POSTFIELDS, cuerpo.data());
    curl_easy_setopt(c.h, CURLOPT_POSTFIELDSIZE, static_cast<long>(cuerpo.size()));
  }
  curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, &guardar);
  curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &respuesta);
  long estado = 0;
  if (curl_easy_perform(c.h) == CURLE_OK) curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &estado);
  curl_slist_free_all(cab);
  return estado;
}

}  // namespace tarvo::bench
