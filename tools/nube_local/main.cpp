// tarvo-nube-local: the cloud stand-in with a demo company, for `make run`.
// Prints the address, the publishable key and the demo sign-in on standard
// output, one "NAME=value" per line, then serves until interrupted.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/semilla_demo.h"

namespace {

volatile std::sig_atomic_t parar = 0;

std::string digitos(std::size_t n) {
  std::random_device rd;
  std::uniform_int_distribution<int> d(0, 9);
  std::string r;
  for (std::size_t i = 0; i < n; ++i) r.push_back(static_cast<char>('0' + d(rd)));
  return r;
}

void uso() {
  std::fprintf(stderr,
               "uso: tarvo-nube-local [--puerto N] [--clave K] [--contrasena P] [--pin N]\n"
               "  --puerto 0 elige uno libre (por defecto 54321); sin --clave, --contrasena o --pin\n"
               "  se generan al azar en cada arranque.\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvo::nube_local;
  long puerto = 54321;
  std::string clave;
  DatosDemo demo;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) {
      uso();
      return 2;
    }
    std::string v = argv[++i];
    if (a == "--puerto") {
      char* fin = nullptr;
      puerto = std::strtol(v.c_str(), &fin, 10);
      if (*fin || puerto < 0 || puerto > 65535) {
        uso();
        return 2;
      }
    } else if (a == "--clave") {
      clave = v;
    } else if (a == "--contrasena") {
      demo.contrasena = v;
    } else if (a == "--pin") {
      demo.pin = v;
    } else {
      uso();
      return 2;
    }
  }
  if (demo.contrasena.empty()) demo.contrasena = "demo-" + digitos(8);
  if (demo.pin.empty()) demo.pin = digitos(4);

  NubeLocal nube(clave);
  sembrarDemo(nube, demo);
  auto p = nube.iniciar(static_cast<std::uint16_t>(puerto));
  if (!p) {
    std::fprintf(stderr, "tarvo-nube-local: %s\n", p.error().mensaje.c_str());
    return 1;
  }
  std::printf("SUPABASE_URL=%s\nSUPABASE_KEY=%s\nDEMO_CORREO=%s\nDEMO_CONTRASENA=%s\nDEMO_PIN=%s\n", nube.url().c_str(),
              nube.clave().c_str(), demo.correo.c_str(), demo.contrasena.c_str(), demo.pin.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "Nube local en %s (Ctrl+C para detener)\n", nube.url().c_str());

  std::signal(SIGINT, [](int) { parar = 1; });
  std::signal(SIGTERM, [](int) { parar = 1; });
  while (!parar) pause();
  nube.detener();
  return 0;
}
