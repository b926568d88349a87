#pragma once
// The base form of an open account's cloud row, queued with every save.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "pos/registros/item_carrito.h"

namespace tarvo::orders {

struct CuentaAbiertaNube {
  std::string id;
  std::string empresa_id;
  std::string sede_id;
  std::string nombre_cuenta;  // as the save was given it
  std::string mesero;         // the effective waiter name
  double total = 0;
  std::string fecha_apertura;
  const std::vector<pos::ItemCarrito>* lineas = nullptr;
  std::string estado_mesa;
  double total_pagado = 0;  // as stored before the save
  double saldo_pendiente = 0;
};

// Keys in the cloud row's order. Never carries the session token.
nlohmann::ordered_json cuentaAbiertaNube(const CuentaAbiertaNube& c);

}  // namespace tarvo::orders
