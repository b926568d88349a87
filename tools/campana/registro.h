#pragma once
// What the till acknowledged, as the campaign saw it: only this is owed to
// the cloud. Calls that got no answer are kept apart as uncertain.
#include <mutex>
#include <string>
#include <vector>

namespace campana {

struct Linea {
  std::string producto;
  std::string nombre;
  double cantidad = 0, precio = 0;
};

struct PagoHecho {
  std::string tipo;
  double monto = 0;
  std::string referencia;
};

struct Venta {
  std::string id;
  std::string cuenta;  // the open account it charged, or ""
  std::vector<Linea> lineas;
  std::vector<PagoHecho> pagos;
  double total = 0;
  bool credito = false;
  bool anulada = false;
  bool anulacionIncierta = false;
  std::vector<PagoHecho> abonos;
  int abonosInciertos = 0;
  double saldo() const;
};

struct Cuenta {
  std::string id, mesa;
  int caja = 0;  // the till it was opened on
  std::vector<Linea> lineas;
  double total = 0;
  enum class Estado { Abierta, Cobrada, Incierta } estado = Estado::Abierta;
};

struct Cuadre {
  int numero = 0;
  double efectivoUsd = 0;  // unique per count: finds its cloud row
  std::vector<PagoHecho> lineas;
};

struct Registro {
  std::mutex m;
  std::vector<Venta> ventas;
  std::vector<Cuenta> cuentas;
  std::vector<Cuadre> cuadres;
  int operaciones = 0, acusadas = 0, sinAcuse = 0, rechazadas = 0;
  std::vector<std::string> rechazos;  // the till's refusals (500), first ones
};

double redondear(double v);

}  // namespace campana
