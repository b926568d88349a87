#pragma once
// The live row of an open account, built from what the local tables hold:
// the base cloud form plus bolívar amounts, the payments and the delivery
// fee. Pure: the mirror reads, this writes the JSON.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tarvo::waiter {

struct PedidoVivo {
  std::string id, sede_id, nombre_eventual, mesa_identificador, mesero_nombre, cliente_cedula, cliente_telefono;
  double total = 0;
  std::string estado_mesa;  // "" reads as "ABIERTA"
  double total_pagado = 0;
  double saldo_pendiente = 0;
  double propina = 0;
};

struct LineaVivo {
  std::string producto_id, nombre, comentario;
  double cantidad = 0, precio_unitario = 0, descuento = 0;
};

struct PagoVivo {
  std::string metodo;  // "" reads as "Pago Móvil"
  double monto = 0;
  std::string referencia, cuenta_receptora_alias, comprobante_url;
  bool verificado = false;
  std::string hora;  // already in the company zone, "" when none
};

struct CuentaVivo {
  PedidoVivo pedido;
  std::vector<LineaVivo> lineas;
  std::vector<PagoVivo> pagos;
  std::string empresa_id, sede_id;
  std::string fecha_apertura, actualizado_en;
  double tasa = 1;
};

// The rate of the live rows: the cloud rate plus the adjustment when that
// sum is above 0, else the cloud rate alone, and 1 when still not above 0.
double tasaEfectivaVivo(double tasaBcvNube, double puntosAjuste);

// The table's document number: the table, else the name, else the id's
// first 8 characters (when it has that many).
std::string numeroDocumentoVivo(const PedidoVivo& p);
std::string nombreCuentaVivo(const PedidoVivo& p, std::string_view numeroDocumento);

// At most `n` UTF-8 characters of `s`.
std::string primerosCaracteres(std::string_view s, std::size_t n);

// The delivery fee the entries of `detalles` carry in their names.
double pagoRepartidor(const nlohmann::ordered_json& detalles);

nlohmann::ordered_json filaCuentaVivo(const CuentaVivo& c);
// Announced to the cloud's delivery side when the fee is above 0.
nlohmann::ordered_json asignacionDelivery(const nlohmann::ordered_json& fila);

}  // namespace tarvo::waiter
