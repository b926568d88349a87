#pragma once
// A plain libcurl caller: one request per connection, so nothing is ever
// sent twice behind the campaign's back.
#include <chrono>
#include <string>
#include <vector>

namespace campana {

struct RespuestaHttp {
  long estado = 0;  // 0: no answer (refused, cut, timed out)
  std::string cuerpo;
  std::string error;
};

RespuestaHttp pedir(const std::string& metodo, const std::string& url, const std::vector<std::string>& cabeceras,
                    const std::string& cuerpo, std::chrono::seconds limite);

}  // namespace campana
