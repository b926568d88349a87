#pragma once
// A refund of some lines of an earlier sale, recorded as a credit note: a
// new collected order whose lines and single payment are negative, queued
// for the cloud with it.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// One refunded line as the page sends it; other keys are ignored.
struct LineaReembolso {
  std::string producto_id;
  std::string nombre;
  double cantidadDevolver = 0;
  double precio_unitario = 0;
};

Resultado<std::vector<LineaReembolso>> leerLineasReembolso(const std::string& texto);

// What the credit note's document is made of.
struct NotaCredito {
  std::string id;
  std::string ventaId;  // the refunded sale
  std::string fecha;    // UTC, ending in "Z"
  double total = 0;     // negative
  double tasa_bcv = 0;
  std::string cajero_nombre, mesero_nombre, sede_id, cliente_id, cliente_nombre;
  std::string pagoId, metodo;
};

// "NC-" and the refunded sale's id, at most 20 bytes, never cut inside a
// character.
std::string numeroNotaCredito(const std::string& ventaId);

// The refund form of the sale document, keys in alphabetical order.
nlohmann::json documentoReembolso(const NotaCredito& n, const std::vector<LineaReembolso>& lineas);

// A stored rate of at most 1 becomes the settings' sum when that is above
// 1, else 1.
double tasaDeReembolso(double guardada, double sumaAjustes);

Resultado<void> ProcesarReembolso(App& app, const std::string& ventaId, const std::string& lineasJson,
                                  const std::string& metodo);

}  // namespace tarvo::pos
