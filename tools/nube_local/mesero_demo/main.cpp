// tarvo-mesero-demo: one waiter's request for the demo stand-in.
//   tarvo-mesero-demo --url URL --clave K [--mesero N] [--cliente N] SOLICITUD ...
// Prints the filed request's id; a clear message and nothing filed otherwise.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/nube_local/mesero_demo.h"

int main(int argc, char** argv) {
  std::string url, clave;
  std::vector<std::string> resto;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--url" || a == "--clave") && i + 1 < argc) {
      std::string& destino = a == "--url" ? url : clave;
      destino = argv[++i];
    } else {
      resto.push_back(a);
    }
  }
  if (url.empty() || clave.empty()) {
    std::fprintf(stderr, "Faltan --url y --clave de la nube de demostración.\n%s",
                 tarvo::nube_local::kUsoMeseroDemo);
    return 2;
  }
  auto r = tarvo::nube_local::archivarSolicitudMesero(url, clave, resto);
  std::fprintf(r.codigoSalida == 0 ? stdout : stderr, "%s\n", r.salida.c_str());
  return r.codigoSalida;
}
