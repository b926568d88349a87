// The cart actions that reprice, as pure functions of the counter's state:
// each takes the state and returns the next one (the same object when
// nothing changes).
import { listasUsables, precioFijo, repreciarLinea } from './repreciarLinea.js';

// Lines that follow the cart-wide and the customer's list.
const sigueListas = (linea) => !precioFijo(linea) && !linea.lista_manual;

function repreciarAutomaticas(estado) {
  return {
    ...estado,
    carrito: (estado.carrito ?? []).map((l) => (sigueListas(l) ? repreciarLinea(l, estado) : l)),
  };
}

// The cart-wide list ('' for automatic).
export function elegirListaGlobal(estado, listaId) {
  if (!listasUsables(estado)) return estado;
  return repreciarAutomaticas({ ...estado, listaGlobalId: listaId ?? '' });
}

// One line's list: a list id, '' for the base price, or ELECCION_AUTOMATICA.
// `clave` is the line's id, or its product id for a line without one.
export function elegirListaLinea(estado, clave, eleccion) {
  if (!listasUsables(estado)) return estado;
  return {
    ...estado,
    carrito: (estado.carrito ?? []).map((l) => {
      const esLaLinea = l.id ? l.id === clave : l.producto_id === clave;
      if (!esLaLinea || l.impreso_cocina || l.es_promo) return l;
      return repreciarLinea({ ...l, precio_custom: null }, estado, { eleccion: eleccion ?? '' });
    }),
  };
}

// The customer's list chosen at the counter ('' for the base price). Saving
// it for a registered customer is guardarTarifaCliente's part.
export function elegirListaCliente(estado, listaId) {
  if (!listasUsables(estado)) return estado;
  return repreciarAutomaticas({ ...estado, listaClienteId: listaId ?? '' });
}

// A customer picked (a ClientePOS) or cleared (null): the customer's own
// list applies to the cart.
export function seleccionarCliente(estado, cliente) {
  const siguiente = {
    ...estado,
    clienteId: cliente?.id ?? '',
    clienteNombre: cliente?.nombre ?? '',
    clienteDocumento: cliente?.rif_cedula ?? '',
    clienteTelefono: cliente?.telefono ?? '',
    listaClienteId: listasUsables(estado) ? cliente?.lista_precio_id ?? '' : '',
  };
  return listasUsables(estado) ? repreciarAutomaticas(siguiente) : siguiente;
}
