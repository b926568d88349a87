// The customer's list chosen at the counter: the cart is repriced at once,
// and for a registered customer the list is saved as their default while the
// selector shows busy.
import { textoDeError } from '../../core/texto/texto.js';
import { elegirListaCliente } from './accionesCarrito.js';
import { listasUsables } from './repreciarLinea.js';

export const TEXTO_FALLO_TARIFA = 'No se pudo actualizar la tarifa del cliente.';

export function nombreTarifa(listas, listaId) {
  if (!listaId) return 'Precio Base';
  return listas?.find((l) => l.id === listaId)?.nombre ?? 'Tarifa personalizada';
}

// The customer's new list in the open suggestions and in every cached search.
export function conListaDeCliente(estado, clienteId, listaId) {
  const marcar = (lista) => (lista ?? []).map((c) => (c?.id === clienteId ? { ...c, lista_precio_id: listaId } : c));
  const cache = {};
  for (const [texto, resultados] of Object.entries(estado.cacheClientes ?? {})) cache[texto] = marcar(resultados);
  return { ...estado, sugerenciasClientes: marcar(estado.sugerenciasClientes), cacheClientes: cache };
}

// `estado` is the state when the cashier chose; `actualizar(fn)` applies a
// transition to the current state, `mostrarAviso(ok, texto)` shows the
// counter's notice. Resolves to whether a save succeeded.
export async function guardarTarifaCliente(estado, listaId, { puente, actualizar, mostrarAviso }) {
  if (!listasUsables(estado)) return false;
  const lista = listaId ?? '';
  actualizar((s) => elegirListaCliente(s, lista));
  const clienteId = estado.clienteId;
  if (!clienteId) return false;

  actualizar((s) => ({ ...s, guardandoListaCliente: true }));
  try {
    await puente.AsignarListaPrecioCliente(clienteId, lista);
    actualizar((s) => conListaDeCliente(s, clienteId, lista));
    mostrarAviso(true, `Tarifa del cliente actualizada a "${nombreTarifa(estado.listasPrecios, lista)}"`);
    return true;
  } catch (e) {
    mostrarAviso(false, textoDeError(e, TEXTO_FALLO_TARIFA));
    return false;
  } finally {
    actualizar((s) => ({ ...s, guardandoListaCliente: false }));
  }
}
