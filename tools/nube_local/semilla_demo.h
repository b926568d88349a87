#pragma once
// A demo company for `make run`: one company, one branch and a manager who
// can set the terminal up. The password and PIN are given by the caller.
#include <string>

#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

struct DatosDemo {
  std::string correo = "gerente@demo.tarvo";
  std::string contrasena;
  std::string pin;
  std::string empresa_id = "0f3c8a52-7d1e-4b6a-9c2e-5a1d7e8b9c01";
  std::string sede_id = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b02";
  std::string usuario_id = "a7d4c2e1-9b3f-4e5a-8c6d-1e2f3a4b5c03";
};

void sembrarDemo(NubeLocal& nube, const DatosDemo& d);

}  // namespace tarvo::nube_local
