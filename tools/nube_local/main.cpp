// tarvo-nube-local: the cloud stand-in loaded from a seed file (the demo
// company beside the executable by default), for `make run`. Prints the
// address, the publishable key and the seed's announcements (the demo
// sign-in) on standard output, one "NAME=value" per line, then serves until
// interrupted. --objeto and --pagina publish files (a release to update to),
// --demora slows a route down, --falla and TARVO_NUBE_FALLAS make routes
// fail (opciones_falla.h). --datos keeps the tables in a SQLite file, so a
// stand-in killed and started again on it has every write it answered; the
// seed's rows go in only when the file is new.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/opciones_falla.h"
#include "tools/nube_local/rpc_anulacion.h"
#include "tools/nube_local/rpc_cierres.h"
#include "tools/nube_local/rpc_ventas.h"
#include "tools/nube_local/rpc_deudas.h"
#include "tools/nube_local/rpc_historial.h"
#include "tools/nube_local/rpc_propinas.h"
#include "tools/nube_local/rpc_meseros.h"
#include "tools/nube_local/semilla.h"
#include "tools/nube_local/tablas_cuadre.h"
#include "tools/nube_local/tablas_mesero.h"
#include "tools/nube_local/tiempo_real.h"

namespace {


// semillas/demo.json beside the executable, wherever it is started from.
std::string semillaPorDefecto(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return (exe.parent_path() / "semillas" / "demo.json").string();
}

bool leerArchivo(const std::string& ruta, std::string& datos) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return false;
  std::ostringstream o;
  o << f.rdbuf();
  datos = o.str();
  return true;
}

std::string tipoDe(const std::string& nombre) {
  return nombre.size() >= 5 && nombre.compare(nombre.size() - 5, 5, ".json") == 0 ? "application/json"
                                                                                  : "application/octet-stream";
}

// "destino=archivo" split at the last "=".
bool separar(const std::string& v, std::string& destino, std::string& datos) {
  auto igual = v.rfind('=');
  if (igual == std::string::npos || igual == 0) return false;
  destino = v.substr(0, igual);
  return leerArchivo(v.substr(igual + 1), datos);
}

void uso() {
  std::fprintf(stderr,
               "uso: tarvo-nube-local [--puerto N] [--clave K] [--semilla ARCHIVO] [--datos ARCHIVO]\n"
               "                        [--objeto BUCKET/NOMBRE=ARCHIVO]... [--pagina /RUTA=ARCHIVO]... [--demora /RUTA=MS]...\n"
               "                        [--falla \"METODO /RUTA=CLASE[xVECES]\"]...\n"
               "  --puerto 0 elige uno libre (por defecto 54321); sin --clave se genera al azar en cada\n"
               "  arranque; sin --semilla se carga semillas/demo.json junto al ejecutable. CLASE es un estado\n"
               "  HTTP, corte, tragar o reusada; TARVO_NUBE_FALLAS admite las mismas, separadas por \";\".\n"
               "  Con --datos las tablas y sesiones quedan en ese archivo SQLite y un nuevo arranque sigue con\n"
               "  ellas (las filas de la semilla entran solo si el archivo es nuevo).\n"
               "  La señal SIGUSR1 corta los sockets de tiempo real abiertos y la conexión siguiente.\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvo::nube_local;
  long puerto = 54321;
  std::string clave;
  std::string semilla;
  std::string datos;
  std::vector<std::pair<std::string, std::string>> objetos, paginas;
  std::vector<std::pair<std::string, long>> demoras;
  std::vector<FallaDeRuta> fallas;
  // Every fault is read before any is applied: a bad one stops the start.
  auto malaFalla = [](const tarvo::Error& e) {
    std::fprintf(stderr, "tarvo-nube-local: %s\n", e.mensaje.c_str());
    return 2;
  };
  if (const char* entorno = std::getenv("TARVO_NUBE_FALLAS")) {
    auto f = leerFallasEntorno(entorno);
    if (!f) return malaFalla(f.error());
    fallas = std::move(*f);
  }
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
    } else if (a == "--semilla") {
      semilla = v;
    } else if (a == "--datos") {
      datos = v;
    } else if (a == "--demora") {
      auto igual = v.rfind('=');
      char* fin = nullptr;
      long ms = igual == std::string::npos ? -1 : std::strtol(v.c_str() + igual + 1, &fin, 10);
      if (ms < 0 || *fin || v.front() != '/') {
        uso();
        return 2;
      }
      demoras.emplace_back(v.substr(0, igual), ms);
    } else if (a == "--falla") {
      auto f = leerFalla(v);
      if (!f) return malaFalla(f.error());
      fallas.push_back(std::move(*f));
    } else if (a == "--objeto" || a == "--pagina") {
      std::string destino, datos;
      bool valido = separar(v, destino, datos);
      if (valido && a == "--objeto") valido = destino.find('/') != std::string::npos;
      if (valido && a == "--pagina") valido = destino.front() == '/';
      if (!valido) {
        uso();
        return 2;
      }
      (a == "--objeto" ? objetos : paginas).emplace_back(destino, std::move(datos));
    } else {
      uso();
      return 2;
    }
  }
  if (semilla.empty()) semilla = semillaPorDefecto(argv[0]);

  NubeLocal nube(clave);
  crearTablasMesero(nube);
  crearTablasCuadre(nube);
  bool conDatos = false;
  if (!datos.empty()) {
    auto abierto = nube.abrirDatos(datos);
    if (!abierto) {
      std::fprintf(stderr, "tarvo-nube-local: %s\n", abierto.error().mensaje.c_str());
      return 2;
    }
    conDatos = *abierto;
  }
  auto anuncio = cargarArchivoSemilla(nube, semilla, !conDatos);
  if (!anuncio) {
    std::fprintf(stderr, "tarvo-nube-local: %s\n", anuncio.error().mensaje.c_str());
    return 2;
  }
  for (auto& [destino, datos] : objetos) {
    auto barra = destino.find('/');
    nube.ponerObjeto(destino.substr(0, barra), destino.substr(barra + 1), std::move(datos), tipoDe(destino));
  }
  for (auto& [ruta, datos] : paginas) nube.ponerPagina(ruta, std::move(datos), tipoDe(ruta));
  registrarRpcHistorial(nube);
  registrarRpcAnulacion(nube);
  registrarRpcDeudas(nube);
  registrarRpcPropinas(nube);
  registrarRpcVentas(nube);
  registrarRpcMeseros(nube);
  registrarRpcCierres(nube);
  // A slow route still answers normally, only late.
  for (auto& [ruta, ms] : demoras) nube.fallar("GET", ruta, Falla{.demora = std::chrono::milliseconds(ms)});
  for (auto& f : fallas) nube.fallar(f.metodo, f.ruta, std::move(f.falla));
  // Stop signals stay blocked in every thread and are taken by sigwait below,
  // so one that arrives at any moment after the announcement is never lost.
  sigset_t senales;
  sigemptyset(&senales);
  sigaddset(&senales, SIGINT);
  sigaddset(&senales, SIGTERM);
  sigaddset(&senales, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &senales, nullptr);
  auto p = nube.iniciar(static_cast<std::uint16_t>(puerto));
  if (!p) {
    std::fprintf(stderr, "tarvo-nube-local: %s\n", p.error().mensaje.c_str());
    return 1;
  }
  std::printf("SUPABASE_URL=%s\nSUPABASE_KEY=%s\n", nube.url().c_str(), nube.clave().c_str());
  for (const auto& [nombre, valor] : *anuncio) std::printf("%s=%s\n", nombre.c_str(), valor.c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "Nube local en %s (Ctrl+C para detener)\n", nube.url().c_str());

  // SIGUSR1 is the realtime fault from outside: the open sockets drop, and
  // so does the next connection.
  int senal = 0;
  while (sigwait(&senales, &senal) == 0 && senal == SIGUSR1)
    nube.fallar("", std::string(TiempoReal::kRuta), Falla{.cortarConexion = true, .veces = 1});
  nube.detener();
  return 0;
}
