/*
 * Builds the till's mark from its instance id and takes the same mark off a label; both go through
 * marcaDeCaja, so the two forms cannot drift apart.
 */
#include "sync/cierres/marca_caja.h"

#include "core/configuracion/config_local.h"
#include "platform/texto.h"

namespace tarvo::sync::cierres {

std::string marcaDeCaja(App& app) {
  std::string id = recortar(ObtenerPosInstanceID(app));
  // The prefix goes before the cut, so "POS-12345678-9" gives "12345678".
  if (id.starts_with("POS-")) id.erase(0, 4);
  id = id.substr(0, 8);
  return id.empty() ? std::string() : " · Caja " + id;
}

std::string sinMarcaPropia(App& app, std::string turno) {
  const std::string marca = marcaDeCaja(app);
  // The strict size test keeps a label that is nothing but the mark, so stripping never empties
  // one.
  if (!marca.empty() && turno.size() > marca.size() && turno.ends_with(marca)) turno.resize(turno.size() - marca.size());
  return turno;
}

}  // namespace tarvo::sync::cierres
