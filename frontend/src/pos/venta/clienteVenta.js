// The customer entry of the counter: typing, picking, the lookup by
// document, editing and saving. Each function takes the state when the
// cashier acted and `deps` = {puente, actualizar(fn), mostrarAviso(ok, msg),
// showToast(msg, tipo)}.
import { recortar, textoDeError } from '../../core/texto/texto.js';
import { seleccionarCliente } from '../precios/accionesCarrito.js';
import { listasUsables } from '../precios/repreciarLinea.js';

export const PAUSA_DOCUMENTO_MS = 300;
export const PAUSA_NOMBRE_MS = 350;
export const LARGO_MINIMO_BUSQUEDA = 2;

const CAMPOS = { documento: 'clienteDocumento', nombre: 'clienteNombre', telefono: 'clienteTelefono' };

// A key in one of the fields. A registered customer picked before is let go
// first (outside edit mode). Returns the text to search, or '' for none.
export function escribirCampo(estado, campo, valor) {
  let s = estado;
  if (s.clienteId && !s.modoEdicion) s = seleccionarCliente({ ...s }, { nombre: s.clienteNombre, rif_cedula: s.clienteDocumento, telefono: s.clienteTelefono });
  s = { ...s, [CAMPOS[campo]]: valor };
  if (campo === 'telefono') return { estado: s, consulta: '' };
  if (recortar(valor).length < LARGO_MINIMO_BUSQUEDA) return { estado: { ...s, sugerenciasClientes: [], dropdownClientes: false }, consulta: '' };
  return { estado: s, consulta: recortar(valor) };
}

export function elegirSugerencia(estado, cliente) {
  return {
    ...seleccionarCliente(estado, cliente),
    modoEdicion: false,
    respaldoCliente: null,
    dropdownClientes: false,
    sugerenciasClientes: [],
  };
}

export const quitarCliente = (estado) => ({ ...seleccionarCliente(estado, null), modoEdicion: false, respaldoCliente: null });

export function entrarEdicion(estado) {
  const { clienteId, clienteNombre, clienteDocumento, clienteTelefono } = estado;
  return { ...estado, modoEdicion: true, respaldoCliente: { clienteId, clienteNombre, clienteDocumento, clienteTelefono } };
}

export function cancelarEdicion(estado) {
  return { ...estado, ...(estado.respaldoCliente ?? {}), modoEdicion: false, respaldoCliente: null };
}

// Results of one search: from the name field's cache, or asked for.
// `leer()` gives the current state; `vigente()` says whether this search is
// still the latest (an older answer arriving late is dropped).
export async function buscarClientes(consulta, { puente, actualizar, leer, desdeCache, vigente = () => true }) {
  const clave = consulta.toLowerCase();
  const mostrar = (lista) => actualizar((s) => ({ ...s, sugerenciasClientes: lista, dropdownClientes: lista.length > 0 }));
  const guardados = desdeCache ? leer().cacheClientes?.[clave] : undefined;
  if (guardados) { mostrar(guardados); return; }
  actualizar((s) => ({ ...s, buscandoCliente: true }));
  try {
    const r = await puente.BuscarClientes(consulta);
    const lista = Array.isArray(r) ? r : [];
    if (desdeCache) actualizar((s) => ({ ...s, cacheClientes: { ...s.cacheClientes, [clave]: lista } }));
    if (vigente()) mostrar(lista);
  } catch (e) {
    console.error('Error al buscar clientes:', e);
  } finally {
    actualizar((s) => ({ ...s, buscandoCliente: false }));
  }
}

// Enter in the document field.
export async function buscarPorDocumento(estado, { puente, actualizar, showToast }) {
  const documento = recortar(estado.clienteDocumento);
  if (!documento) return;
  actualizar((s) => ({ ...s, buscandoCliente: true }));
  try {
    const c = await puente.BuscarClienteCedula(documento);
    if (c?.nombre) {
      actualizar((s) => elegirSugerencia(s, { ...c, rif_cedula: c.rif_cedula || documento }));
      showToast(`✅ Cliente cargado: ${c.nombre}`, 'success');
    } else {
      showToast('ℹ️ Cédula no registrada. Ingrese el nombre para registrar al cliente.', 'info');
    }
  } catch (e) {
    console.error('Error al buscar cliente por cédula:', e);
    showToast('ℹ️ Cédula no registrada. Ingrese el nombre para registrar al cliente.', 'info');
  } finally {
    actualizar((s) => ({ ...s, buscandoCliente: false }));
  }
}

// "Registrar" / "Guardar". Resolves to whether it saved.
export async function guardarCliente(estado, { puente, actualizar, mostrarAviso }) {
  const documento = recortar(estado.clienteDocumento);
  const nombre = recortar(estado.clienteNombre);
  const telefono = recortar(estado.clienteTelefono);
  if (!documento) { mostrarAviso(false, '⚠️ Ingrese la cédula o RIF del cliente'); return false; }
  if (!nombre) { mostrarAviso(false, '⚠️ Ingrese el nombre del cliente'); return false; }
  const usables = listasUsables(estado);
  try {
    let texto;
    if (estado.clienteId) {
      await puente.ActualizarCliente(estado.clienteId, documento, nombre, telefono);
      if (usables) await puente.AsignarListaPrecioCliente(estado.clienteId, estado.listaClienteId ?? '');
      texto = 'actualizado con éxito';
    } else {
      const id = recortar(await puente.GuardarClienteLocal(documento, nombre, telefono));
      if (id) {
        actualizar((s) => ({ ...s, clienteId: id }));
        if (usables && estado.listaClienteId) await puente.AsignarListaPrecioCliente(id, estado.listaClienteId);
      }
      texto = 'registrado con éxito';
    }
    actualizar((s) => ({ ...s, modoEdicion: false, respaldoCliente: null, dropdownClientes: false, cacheClientes: {} }));
    mostrarAviso(true, `✅ Cliente "${nombre}" ${texto}`);
    return true;
  } catch (e) {
    mostrarAviso(false, `❌ Error al guardar cliente: ${textoDeError(e, 'error desconocido')}`);
    return false;
  }
}
