#pragma once
// The program's window: GTK 3 with a WebKitGTK view on the loopback bridge.
// With no display (or TARVO_SIN_VENTANA=1) the bridge is served headless and
// the address to open is printed on standard output.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/pagina_embebida.h"
#include "platform/puente/operaciones.h"
#include "platform/resultado.h"
#include "platform/ventana/contexto.h"

namespace tarvo {

struct OpcionesVentana {
  std::string titulo = "Tarvo POS";
  int ancho = 1024;
  int alto = 768;
  bool maximizada = true;
  double fondoR = 27, fondoG = 38, fondoB = 54, fondoA = 1;  // 0..255, alpha 0..1
  std::uint16_t puerto = 39486;
  std::string carpetaDatosWeb;  // the web view's local storage lives here
};

struct GanchosVentana {
  std::function<void(Contexto&)> alIniciar;
  std::function<bool(Contexto&)> antesDeCerrar;  // true keeps the window open
  std::function<void(Contexto&)> alApagar;
};

// Runs until the window closes (or, headless, until SIGINT/SIGTERM).
Resultado<void> ejecutarVentana(const OpcionesVentana& opciones, const GanchosVentana& ganchos,
                                const puente::RegistroOperaciones& ops, std::span<const ArchivoPagina> pagina);

}  // namespace tarvo
