// The open-account actions of the counter: opening an account into the cart,
// the saves, the park, the release of a paid table, the reprint and voids.
// `d`: {venta, puente, rubro, cajero, showToast, recargarCuentas, cuentasAbiertas, onVista}.
import { confirmarAccion, avisoSistema } from '../../core/dialogos/confirmar.js';
import { solicitarAprobacionGerente } from '../../core/aprobacion/solicitarAprobacionGerente.js';
import { textoDeError } from '../../core/texto/texto.js';
import { calcularTotales } from '../../pos/descuentos/totales.js';
import {
  argumentosGuardado, descuentoDeApertura, esRestaurante, guardadoCocina, lineasDeCuenta, partirNombre,
} from '../cuentaAbierta.js';

const argumentos = (d, estado = d.venta.leer()) => argumentosGuardado(estado, {
  rubro: d.rubro, cajero: d.cajero, total: calcularTotales(estado.carrito, estado.descuentoGeneral).total,
});

const nombreCajero = (d) => d.cajero?.nombre || 'Cajero';

function nuevaOrden(d) {
  d.venta.actualizar((s) => ({ ...s, ocupado: false }));
  d.venta.acciones.nuevaVenta();
}

// Runs `fn` holding the busy flag; a second press meanwhile does nothing.
async function ocupando(d, fn) {
  if (d.venta.leer().ocupado) return;
  d.venta.actualizar((s) => ({ ...s, ocupado: true }));
  try {
    await fn();
  } finally {
    d.venta.actualizar((s) => ({ ...s, ocupado: false }));
  }
}

async function guardarYCerrar(d, op, mensaje) {
  await ocupando(d, async () => {
    try {
      await d.puente[op](...argumentos(d));
    } catch (e) {
      d.showToast(textoDeError(e, 'No se pudo guardar la cuenta'), 'error');
      return;
    }
    d.showToast(mensaje, 'success');
    nuevaOrden(d);
    d.recargarCuentas?.();
    d.onVista?.('mesas');
  });
}

export function guardarCocina(d) {
  const estado = d.venta.leer();
  if (estado.carrito.length === 0) return Promise.resolve();
  const { op, mensaje } = guardadoCocina(estado.ordenId, estado.carrito);
  return guardarYCerrar(d, op, mensaje);
}

export function guardarSinImprimir(d) {
  if (d.venta.leer().carrito.length === 0) return Promise.resolve();
  return guardarYCerrar(d, 'GuardarComandaSinImprimir', 'Cuenta guardada silenciosamente ✓');
}

// F8: park the sale without printing and start a new one.
export async function ponerEnEspera(d) {
  if (d.venta.leer().carrito.length === 0) {
    d.venta.acciones.nuevaVenta();
    return;
  }
  await ocupando(d, async () => {
    try {
      await d.puente.GuardarComandaSinImprimir(...argumentos(d));
    } catch (e) {
      d.showToast(`Error al guardar venta anterior: ${textoDeError(e, 'error desconocido')}`, 'error');
      return;
    }
    d.recargarCuentas?.();
    d.showToast('Venta guardada en espera sin imprimir. ¡Nueva venta lista!', 'success');
    nuevaOrden(d);
  });
}

export async function imprimirPrecuenta(d) {
  const estado = d.venta.leer();
  const args = argumentos(d, estado);
  try {
    await d.puente.ImprimirPrecuenta(estado.ordenId || '', args[4], args[7], nombreCajero(d), args[8], args[9], d.venta.tasa);
    d.showToast('Pre-cuenta impresa ✓', 'success');
  } catch (e) {
    d.showToast(textoDeError(e, 'No se pudo imprimir la precuenta'), 'error');
  }
}

// Opening an account into the cart. Resolves true when it was opened.
export async function abrirCuenta(d, cuenta) {
  const { venta } = d;
  const antes = venta.leer();
  if (antes.carrito.length > 0 && !antes.ordenId) {
    const si = await confirmarAccion({
      titulo: 'Comanda sin guardar en el carrito',
      mensaje: 'Tienes una comanda nueva con productos sin guardar en el carrito.\n\n¿Deseas descartarla para abrir esta mesa?',
      textoConfirmar: 'Descartar y Abrir',
      textoCancelar: 'Conservar Carrito',
      tipo: 'peligro',
    });
    if (!si) return false;
  }
  if (antes.ordenId && antes.ordenId !== cuenta.id) {
    // The cashier's unsaved edits of the loaded account must not be lost.
    try {
      await d.puente.GuardarComandaSinImprimir(...argumentos(d, antes));
    } catch (e) {
      d.showToast(`Error al guardar la cuenta actual: ${textoDeError(e, 'error desconocido')}`, 'error');
      return false;
    }
  }
  let lineas = [];
  try {
    const r = await d.puente.ObtenerDetallesPedido(cuenta.id);
    lineas = lineasDeCuenta(r);
  } catch (e) {
    console.error('Error cargando líneas de la cuenta:', e);
  }
  const listada = (d.cuentasAbiertas ?? []).find((c) => c.id === cuenta.id) ?? cuenta;
  const restaurante = esRestaurante(d.rubro);
  const propina = restaurante ? (Number(cuenta.propina) || Number(listada.propina) || 0) : 0;
  const partes = partirNombre(cuenta.nombre_eventual);
  const documento = cuenta.cliente_cedula || partes.documento;
  const telefono = cuenta.cliente_telefono || partes.telefono;
  const clienteId = cuenta.cliente_id || '';
  venta.actualizar((s) => ({
    ...s,
    listaGlobalId: '',
    listaClienteId: '',
    carrito: lineas,
    ordenId: cuenta.id,
    propina,
    descuentoGeneral: descuentoDeApertura(lineas, listada.total),
    mesa: partes.mesa,
    clienteNombre: partes.cliente,
    clienteDocumento: documento,
    clienteTelefono: telefono,
    clienteId,
    mesero: cuenta.mesero_nombre || '',
    meseroId: '',
    dropdownClientes: false,
  }));
  if (!clienteId && documento) {
    try {
      const c = await d.puente.BuscarClienteCedula(documento);
      if (c?.id) {
        venta.actualizar((s) => ({
          ...s,
          clienteId: c.id,
          clienteNombre: s.clienteNombre || c.nombre || '',
          clienteTelefono: s.clienteTelefono || c.telefono || '',
        }));
      }
    } catch (e) {
      console.error('Error buscando cliente por cédula:', e);
    }
  }
  d.onVista?.('catalogo');
  return true;
}

export async function liberarMesa(d, cuenta) {
  const nombre = cuenta.nombre_eventual || '';
  const si = await confirmarAccion({
    titulo: 'Liberar Mesa Pagada',
    mensaje: `¿Deseas liberar y finalizar la mesa "${nombre}"?\n\nLa cuenta ya fue registrada como pagada en mesa.`,
    textoConfirmar: 'Liberar Mesa',
    textoCancelar: 'Cancelar',
    tipo: 'info',
  });
  if (!si) return;
  try {
    await d.puente.LiberarMesaPagada(cuenta.id);
  } catch (e) {
    console.error('Error al liberar mesa:', e);
    avisoSistema(`Error al liberar mesa: ${textoDeError(e, 'error desconocido')}`);
    return;
  }
  if (d.venta.leer().ordenId === cuenta.id) nuevaOrden(d);
  d.recargarCuentas?.();
  d.showToast(`Mesa "${nombre}" liberada exitosamente.`, 'success');
}

// The checkout key on a loaded account paid at the table.
export function liberarCargada(d) {
  const id = d.venta.leer().ordenId;
  const cuenta = (d.cuentasAbiertas ?? []).find((c) => c.id === id);
  return cuenta ? liberarMesa(d, cuenta) : Promise.resolve();
}

export async function reimprimir(d, cuenta) {
  try {
    await d.puente.ReimprimirComandaMesa(cuenta.id);
    d.showToast('Comanda re-impresa ✓', 'success');
  } catch (e) {
    d.showToast(`Error: ${textoDeError(e, 'error desconocido')}`, 'error');
  }
}

export async function anularDesdeTarjeta(d, cuenta) {
  const nombre = cuenta.nombre_eventual || cuenta.mesa_identificador || cuenta.id;
  const aprobacion = await solicitarAprobacionGerente(`anular la mesa: ${nombre}`, true);
  try {
    await d.puente.AnularComanda(cuenta.id, nombreCajero(d), aprobacion);
  } catch (e) {
    avisoSistema(textoDeError(e, 'No se pudo anular la comanda'));
    return;
  }
  d.showToast(`Mesa "${cuenta.nombre_eventual || nombre}" anulada. Comanda cancelada en cocina.`, 'success');
  if (d.venta.leer().ordenId === cuenta.id) nuevaOrden(d);
  d.recargarCuentas?.();
}

// "Vaciar carrito" and the standard layout's "Anular".
export async function vaciarCarrito(d) {
  const estado = d.venta.leer();
  if (!estado.carrito.some((l) => l.impreso_cocina)) {
    nuevaOrden(d);
    return;
  }
  const aprobacion = await solicitarAprobacionGerente('anular la orden entera impresa', true);
  const actual = d.venta.leer();
  if (actual.ordenId) {
    try {
      await d.puente.AnularComanda(actual.ordenId, nombreCajero(d), aprobacion);
    } catch (e) {
      // The cart and its account stay as they were: nothing was voided.
      avisoSistema(`Error al anular la orden: ${textoDeError(e, 'error desconocido')}`);
      return;
    }
  }
  nuevaOrden(d);
  d.recargarCuentas?.();
}

