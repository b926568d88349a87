#pragma once
// The page reads the cloud from the browser, across origins: preflights are
// answered 204 and every answer names the request's origin, but only a
// loopback one (this is a test and demo tool).
#include <optional>
#include <string>

#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/oyente.h"

namespace tarvo::nube_local {

// The preflight's answer; nothing for any other request.
std::optional<Salida> respuestaPrevia(const Solicitud& s);

// Adds the origin headers to `r` when the request came from a loopback page.
void conOrigen(const Solicitud& s, Salida& r);

}  // namespace tarvo::nube_local
