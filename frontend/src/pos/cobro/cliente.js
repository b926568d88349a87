// The sale's customer saved around the checkout: before it opens (document
// and name without an id) and after the sale. Failures are left alone: the
// sale goes on without them.
import { recortar } from '../../core/texto/texto.js';

// `alId(id)` takes the id a new customer got; resolves when done.
export async function guardarClienteCobro({ clienteId, clienteDocumento, clienteNombre, clienteTelefono }, puente, alId) {
  const nombre = recortar(clienteNombre);
  if (!nombre) return;
  const documento = recortar(clienteDocumento);
  const telefono = recortar(clienteTelefono);
  try {
    if (clienteId) {
      await puente.ActualizarCliente(clienteId, documento, nombre, telefono);
      return;
    }
    const id = recortar(await puente.GuardarClienteLocal(documento, nombre, telefono));
    if (id) alId?.(id);
  } catch (e) {
    console.error('Error al guardar cliente en el cobro:', e);
  }
}
