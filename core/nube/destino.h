#pragma once
// Where the cloud is: the base address and the publishable key of row 1,
// as every cloud caller uses them.
#include <string>
#include <string_view>

#include "platform/resultado.h"
#include "platform/texto.h"

namespace tarvo {
class App;
}

namespace tarvo::nube {

struct DestinoNube {
  std::string url;    // trimmed, without trailing "/"
  std::string clave;  // trimmed
  // Without either, nothing is sent: the caller behaves as offline.
  bool configurado() const { return !url.empty() && !clave.empty(); }
};

DestinoNube destinoNube(std::string_view supabaseUrl, std::string_view supabaseKey);

// The error of a call that sent nothing because the address or key is
// missing; it reads as a network failure, as an unreachable cloud would.
Error errorNubeNoConfigurada();

// A value placed into a query, escaped as a query component: letters,
// digits and "-_.~" stay as they are, everything else is %XX, so a stored
// value can never add a filter or a key.
std::string escaparConsulta(std::string_view valor);
// The same, with a blank written "+" (the form encoding some calls use).
std::string escaparConsultaFormulario(std::string_view valor);

// Cloud callers name the one trimming of the program through here.
using tarvo::recortar;

// From the settings row; not configured when it cannot be read.
DestinoNube destinoDe(App& app);

}  // namespace tarvo::nube
