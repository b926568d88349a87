#pragma once
// A waiter's request as the cloud hands it over, its lines, and the markers
// its free-text comment carries.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::waiter {

struct ComandaRemota {
  std::string id, tipo, mesero_id, mesero_nombre, mesa_identificador, cliente_nombre, comentario_general,
      metodo_pago_sugerido;
  std::string items;  // the JSON text exactly as received; "" when the key was missing
  double propina = 0, monto_pago = 0;
  std::string moneda_pago;
  double tasa_pago = 0;
  std::string comprobante_url, cuenta_receptora_alias;
  bool verificado_banco = false;
  std::string pos_cuenta_id;
};

struct ItemComandaExterna {
  std::string producto_id, nombre;
  double cantidad = 0, precio_unitario = 0;
  std::string comentario;
};

// One element of the answer: the request, or none when it is not an object
// of the expected types (`id` is then the raw id when one could be read).
struct ElementoComanda {
  std::optional<ComandaRemota> comanda;
  std::string id;
};

// None when the answer is not a JSON array. Each element is decoded on its
// own, so one malformed request cannot hold up the others.
std::optional<std::vector<ElementoComanda>> decodificarComandas(std::string_view cuerpo);

// An `items` that is not an array gives none; a value of the wrong type
// leaves only that field empty.
std::vector<ItemComandaExterna> itemsDeComanda(std::string_view items);

// The value after `marcador` up to the next "]", trimmed; "" when no "]" follows.
std::optional<std::string> valorMarcador(std::string_view texto, std::string_view marcador);

struct MesaComanda {
  std::string texto, numero, etiqueta, referencia;
};
MesaComanda mesaDeComanda(const ComandaRemota& c);

}  // namespace tarvo::waiter
