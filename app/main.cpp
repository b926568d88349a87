// The process entry: one instance per machine, then the window.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ciclo_vida.h"
#include "app/subsistemas.h"
#include "core/app/app.h"
#include "platform/bloqueo_instancia.h"
#include "platform/carpetas.h"
#include "platform/http/cliente.h"
#include "platform/impresion/cola.h"
#include "platform/memoria.h"
#include "platform/mensaje.h"
#include "platform/pagina_embebida.h"
#include "platform/puente/operaciones.h"
#include "platform/ventana/ventana.h"

namespace {

std::uint16_t puertoDeEntorno(const char* variable, std::uint16_t defecto) {
  const char* v = std::getenv(variable);
  if (!v || !*v) return defecto;
  char* fin = nullptr;
  long n = std::strtol(v, &fin, 10);
  return (*fin == '\0' && n >= 0 && n <= 65535) ? static_cast<std::uint16_t>(n) : defecto;
}

// Ends the process without running destructors: a task past its bound at
// shutdown (a stuck cloud call) may still hold the App.
[[noreturn]] void terminar(int codigo) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(codigo);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvo;
  // Both before any thread starts: libcurl's global set-up is not
  // thread-safe, and arenas are made by the first threads that allocate.
  memoria::limitarArenas(memoria::kArenas);
  memoria::mapearBloquesGrandes();
  http::inicializarGlobal();

  bool saltarBloqueo = false;
  for (int i = 0; i < argc; ++i)
    if (std::strstr(argv[i], "binding")) saltarBloqueo = true;

  std::unique_ptr<BloqueoInstancia> bloqueo;
  if (!saltarBloqueo) {
    auto b = BloqueoInstancia::tomar("127.0.0.1", puertoDeEntorno("TARVO_PUERTO_BLOQUEO", 39485));
    if (!b) {
      mostrarMensaje("Tarvo POS",
                     "Tarvo POS ya se encuentra abierto en otra ventana. Por favor revisa tu barra de tareas.",
                     IconoMensaje::Aviso);
      terminar(0);
    }
    bloqueo = std::move(*b);
  }

  auto* app = new App(std::make_shared<SenalParada>(), std::move(bloqueo));

  auto* ops = new puente::RegistroOperaciones();
  registrarOperaciones(*ops, *app);
  // CUPS or the capture folder, for raw and drawn documents alike, and the
  // fonts drawn pages use: chosen and set up once, here, before any task prints.
  (void)impresion::colaProceso();
  impresion::prepararFuentes();

  OpcionesVentana opciones;
  opciones.puerto = puertoDeEntorno("TARVO_PUERTO", 39486);
  if (auto conf = carpetaConfiguracionUsuario())
    opciones.carpetaDatosWeb = (std::filesystem::path(*conf) / "TarvoPOS" / "webview").string();

  // The program ending on its own (an update handed over) shuts down as a
  // closed window would.
  app->fijarAlPedirCierre([app] {
    shutdown(*app);
    terminar(0);
  });

  GanchosVentana ganchos;
  ganchos.alIniciar = [app](Contexto& c) { startup(*app, c); };
  ganchos.antesDeCerrar = [app](Contexto&) { return beforeClose(*app); };
  ganchos.alApagar = [app](Contexto&) { shutdown(*app); };

  auto r = ejecutarVentana(opciones, ganchos, *ops, archivosPaginaEmbebida());
  if (!r) std::fprintf(stderr, "Error: %s\n", r.error().mensaje.c_str());
  app->cerrarBloqueo();
  terminar(0);
}
