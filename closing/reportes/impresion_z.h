#pragma once
// The Z's ticket kept across a crash: the Z is written with a pending print
// of it in one transaction, and the pending print goes only once its copies
// were sent or their failure was logged. Pending prints go out at start-up;
// one whose print had begun goes out marked as a reprint, since it may be on
// paper already.
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/resultado.h"
#include "printing/cierre/detalle_cierre.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}  // namespace tarvo

namespace tarvo::closing {

// Written by the Z's own transaction.
Resultado<void> anotarImpresionZ(bd::Enlace& tx, int64_t cierreId, const ConteoFisico& conteo,
                                 const std::string& moneda);

// Prints the Z just committed and lets its pending print go.
Resultado<void> imprimirZAnotada(App& app, int64_t cierreId, const ConteoFisico& conteo, const std::string& moneda,
                                 const DetalleCierre& d, const std::tm& hora);

// Every pending print of a Z, oldest first, from the stored cut.
void imprimirZPendientes(App& app);

}  // namespace tarvo::closing
