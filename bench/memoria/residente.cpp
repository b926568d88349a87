// The till's resident size over a busy day's worst stretch, on a company of
// 50,000 products and 20,000 customers: idle, after the first complete pull
// and catalogue load, after 10 more catalogue loads, after 5 more pulls. The
// catalogue is loaded through the bridge, as the page does, so its 24 workers
// take turns; the stand-in runs in a child process so that only the till is
// measured. `--arenas=N` replaces the start-up limit (0: the C library's own);
// `--sin-devolver` keeps the bridge from giving memory back after a large
// answer (the pull still does).
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/empresa_grande.h"
#include "core/base_datos/base_datos.h"
#include "platform/aleatorio.h"
#include "platform/http/cliente.h"
#include "platform/memoria.h"
#include "platform/puente/servidor.h"
#include "pos/operaciones.h"
#include "sync/bajada/bajada.h"

namespace {

using namespace tarvo;

double residenteMb() {
  std::ifstream f("/proc/self/status");
  std::string linea;
  while (std::getline(f, linea))
    if (linea.starts_with("VmRSS:")) return std::strtod(linea.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

struct Enlace {
  std::string url, clave, token;
};

// The stand-in in a child: it answers until the parent closes its pipe.
pid_t nubeEnHijo(Enlace& e) {
  int aPadre[2], aHijo[2];
  if (::pipe(aPadre) != 0 || ::pipe(aHijo) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(aPadre[0]);
    ::close(aHijo[1]);
    bench::Nube& n = bench::nube();
    const std::string linea = n.lista ? n.nube.url() + "\n" + n.nube.clave() + "\n" + n.token + "\n" : "\n\n\n";
    (void)!::write(aPadre[1], linea.data(), linea.size());
    char c;
    while (::read(aHijo[0], &c, 1) > 0) {
    }
    std::_Exit(0);
  }
  ::close(aPadre[1]);
  ::close(aHijo[0]);
  std::string todo;
  char b[512];
  for (ssize_t n; std::count(todo.begin(), todo.end(), '\n') < 3 && (n = ::read(aPadre[0], b, sizeof b)) > 0;)
    todo.append(b, static_cast<std::size_t>(n));
  ::close(aPadre[0]);
  std::vector<std::string> partes;
  for (std::size_t i = 0, j; (j = todo.find('\n', i)) != std::string::npos; i = j + 1) partes.push_back(todo.substr(i, j - i));
  if (partes.size() == 3) e = {partes[0], partes[1], partes[2]};
  // The write end stays open while the parent lives; closing it ends the child.
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  int arenas = memoria::kArenas;
  bool devolver = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--arenas=", 9) == 0) arenas = std::atoi(argv[i] + 9);
    if (std::strcmp(argv[i], "--sin-devolver") == 0) devolver = false;
  }

  Enlace enlace;
  const pid_t hijo = nubeEnHijo(enlace);
  if (hijo < 0 || enlace.url.empty()) {
    std::fprintf(stderr, "no se pudo preparar la nube local\n");
    return 1;
  }
  // As start-up does, before the till's threads.
  memoria::limitarArenas(arenas);
  memoria::mapearBloquesGrandes();
  http::inicializarGlobal();

  pruebas::CarpetaTemporal dir;
  App app(nullptr, nullptr);
  fijarAlmacenCredenciales(app, credenciales::almacenArchivo(dir / "credenciales.json"));
  auto db = bd::InitDB(dir / "tarvo_pos.db");
  if (!db) return 1;
  app.fijarDb(*db);
  (void)(*db)->ejecutar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ? WHERE id = 1",
                        {enlace.url, enlace.clave, bench::kSede});

  puente::RegistroOperaciones ops;
  registrarOperacionesPos(ops, app);
  ops.agregar("BajarCompleto", [&]() -> Resultado<std::string> {
    http::Cliente cliente(std::chrono::seconds(30));
    std::string token = enlace.token;
    return sync::bajada::sincronizarConToken(app, cliente, bench::kEmpresa, bench::kSede, token, true);
  });
  puente::OpcionesServidor o;
  o.puerto = 0;
  o.secreto = secretoAleatorioHex(32);
  if (!devolver) o.devolverMemoriaDesde = 0;
  puente::ServidorPuente srv(ops, {}, o);
  auto puerto = srv.iniciar();
  if (!puerto) return 1;

  httplib::Client cli("127.0.0.1", *puerto);
  cli.set_keep_alive(true);
  cli.set_read_timeout(120, 0);
  const httplib::Headers h{{"X-Tarvo-Secreto", srv.secreto()}};
  std::size_t bytesCatalogo = 0;
  auto llamar = [&](const char* op) {
    auto r = cli.Post(std::string("/api/") + op, h, "[]", "application/json");
    if (!r || r->status != 200) {
      std::fprintf(stderr, "%s falló: %s\n", op, r ? r->body.c_str() : "sin respuesta");
      std::exit(1);
    }
    if (std::strcmp(op, "ObtenerCatalogo") == 0) bytesCatalogo = r->body.size();
  };

  std::printf("arenas: %d (0: las del sistema); el puente devuelve memoria: %s\n", arenas, devolver ? "sí" : "no");
  const double reposo = residenteMb();
  std::printf("en reposo:                                 %8.1f MB\n", reposo);
  llamar("BajarCompleto");
  llamar("ObtenerCatalogo");
  const double primera = residenteMb();
  std::printf("tras la primera bajada y carga del catálogo: %8.1f MB (catálogo de %zu bytes)\n", primera, bytesCatalogo);
  for (int i = 0; i < 10; ++i) llamar("ObtenerCatalogo");
  const double cargas = residenteMb();
  std::printf("tras 10 cargas más del catálogo:           %8.1f MB (%.2f veces)\n", cargas, cargas / primera);
  for (int i = 0; i < 5; ++i) llamar("BajarCompleto");
  const double bajadas = residenteMb();
  std::printf("tras 5 bajadas más:                        %8.1f MB (%.2f veces)\n", bajadas, bajadas / primera);

  srv.detener();
  (*db)->cerrar();
  ::kill(hijo, SIGTERM);
  ::waitpid(hijo, nullptr, 0);
  return bajadas / primera <= 1.3 && cargas / primera <= 1.3 ? 0 : 2;
}
