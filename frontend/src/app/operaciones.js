// Every subsystem's wrapped operations without their screens: the first
// screen's bridge is made from these before the main screen's chunk loads.
// registro.js joins the same tables from each index.js, with the same check.
import core from '../core/operaciones.js';
import pos from '../pos/operaciones.js';
import printing from '../printing/operaciones.js';
import orders from '../orders/operaciones.js';
import closing from '../closing/operaciones.js';
import sync from '../sync/operaciones.js';
import waiter from '../waiter/operaciones.js';

// `subsistemas`: [{nombre, operaciones}]. An operation wrapped twice is a
// wiring mistake: it must not load.
export function unirOperaciones(subsistemas) {
  const operaciones = {};
  for (const s of subsistemas) {
    for (const [op, envoltura] of Object.entries(s.operaciones ?? {})) {
      if (op in operaciones) throw new Error(`La operación "${op}" está envuelta dos veces (${s.nombre})`);
      operaciones[op] = envoltura;
    }
  }
  return operaciones;
}

export const operacionesPagina = unirOperaciones([
  { nombre: 'core', operaciones: core },
  { nombre: 'pos', operaciones: pos },
  { nombre: 'printing', operaciones: printing },
  { nombre: 'orders', operaciones: orders },
  { nombre: 'closing', operaciones: closing },
  { nombre: 'sync', operaciones: sync },
  { nombre: 'waiter', operaciones: waiter },
]);
