#pragma once
// One inward pull: the company's settings, payment methods, catalogue, price
// lists, customers, users and bank accounts read from the cloud, then written
// in one short local transaction; nothing slow happens inside it.
#include <functional>
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "platform/http/cliente.h"
#include "platform/resultado.h"
#include "sync/bajada/directorio.h"
#include "sync/bajada/lecturas.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::bajada {

struct ConteosBajada {
  int productos = 0;
  int categorias = 0;
  int clientes = 0;
  int metodos = 0;
  int usuarios = 0;
};

// Where the pull begins and ends its transaction; tests put faults here.
struct CosturaBajada {
  std::function<Resultado<bd::Transaccion>(bd::Pool&)> comenzar = [](bd::Pool& p) { return p.transaccion(); };
  std::function<Resultado<void>(bd::Transaccion&)> confirmar = [](bd::Transaccion& t) { return t.confirmar(); };
};

CosturaBajada& costuraBajada(App& app);

// Every local write of a pull, in its order, on the open transaction.
// `sedeInicial` is row 1's branch as read when the pull began: the company
// id is written only while the branch is still that one.
ConteosBajada escribirBajada(bd::Enlace& tx, const LecturasBajada& l, const std::vector<PinCalculado>& pines,
                             const std::string& empresaId, const std::string& sedeInicial, const std::string& sedeId,
                             bool completa);

// The pull. `token` is the caller's and carries any renewal made on the way.
// Returns the summary; with the products unreadable, the text that the till
// goes on with its local catalogue (not an error). A transaction that cannot
// begin or commit is the error, and then nothing was written.
Resultado<std::string> sincronizarConToken(App& app, http::Cliente& cliente, const std::string& empresaId,
                                           const std::string& sedeId, std::string& token, bool completa);

}  // namespace tarvo::sync::bajada
