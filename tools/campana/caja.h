#pragma once
// One till: tarvo-pos headless on a configuration folder and ports of its
// own, pointed at the fault proxy, started again on the same folder and
// port after a kill (the bridge's secret changes with every start).
#include <memory>
#include <string>

#include "carga.h"
#include "proceso.h"
#include "puente.h"

namespace campana {

class Caja {
 public:
  Caja(const std::string& binarios, const std::string& carpeta, int numero, int puertoProxy, const std::string& clave);
  // Started and answering its bridge.
  bool arrancar();
  void matar() { p_->matar(); }
  void terminar() { p_->terminar(); }
  std::string base() const;  // its database file, "" before the first start
  Terminal terminal() { return {&puente_, &disp_}; }
  Puente& puente() { return puente_; }
  Disponibilidad& disponibilidad() { return disp_; }
  const std::string& nombre() const { return nombre_; }

 private:
  std::string carpeta_, nombre_;
  std::unique_ptr<Proceso> p_;
  Puente puente_;
  Disponibilidad disp_;
};

}  // namespace campana
