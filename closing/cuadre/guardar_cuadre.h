#pragma once
// A confirmed cash count becomes a shift closing: its row, its document
// queued for the cloud and the stamps on the orders and payments it took,
// all in one write transaction, one save at a time per App. The branch's
// count draft is cleared after the commit.
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

// The page's eleven arguments, in their order.
struct EntradaCuadre {
  std::string fecha;  // YYYY-MM-DD; blank: the current business date
  double tasa = 0;
  nlohmann::json transacciones = nlohmann::json::array();  // the declared rows, stored as given
  double totalFisico = 0;
  double ventasBrutas = 0;
  double totalEsperado = 0;
  double realEfectivoBs = 0;
  double realEfectivoUsd = 0;
  double realBancosBs = 0;
  double realBancosUsd = 0;
  double diferencia = 0;
};

// The bridge's positional arguments, checked: every amount a finite number
// within range, the rows a list. Nothing is read from the database.
Resultado<EntradaCuadre> leerEntradaCuadre(const nlohmann::json& args);

// `ahora` dates a blank date and names the closing.
Resultado<void> guardarCuadreDetallado(App& app, const EntradaCuadre& e, std::chrono::system_clock::time_point ahora);
Resultado<void> GuardarCuadreDetallado(App& app, const EntradaCuadre& e);

}  // namespace tarvo::closing
