#pragma once
// A waiter's device, for the demo: files one request in the stand-in's
// `comandas_mesero`, addressed to the branch's current pairing code, through
// the same REST route a connected device uses.
#include <string>
#include <vector>

namespace tarvo::nube_local {

struct ResultadoMeseroDemo {
  int codigoSalida = 0;  // 0 filed, 2 bad arguments, 1 anything else
  std::string salida;    // the request's id, or the message for the user
};

// `argumentos`: KIND TABLE ... with --mesero and --cliente anywhere.
ResultadoMeseroDemo archivarSolicitudMesero(const std::string& url, const std::string& clave,
                                            const std::vector<std::string>& argumentos);

extern const char* const kUsoMeseroDemo;

}  // namespace tarvo::nube_local
