// The stand-in's demo seed as the roads read it: its tables, its relative
// stamps, and what it puts in a count of the branch's business day, so a
// road knows each figure the screen must show.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { RAIZ_PROYECTO } from './terminal.mjs';

export const DEMO = JSON.parse(readFileSync(path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json'), 'utf8')).tablas;

const HORA = 3600 * 1000;
const dosCifras = (n) => String(n).padStart(2, '0');
const fechaUTC = (ms) => new Date(ms).toISOString().slice(0, 10);

// Amounts as the count screen writes them.
export const dinero = (n) => n.toLocaleString('es-VE', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

// The seed's relative stamps as the stand-in reads them at its start.
export function instante(valor, arranque) {
  const m = /^@(hoy|ayer|jornada)(?: (\d\d:\d\d))?$/.exec(valor ?? '');
  if (!m) return Date.parse(valor);
  const base = new Date(arranque);
  let fecha = `${base.getFullYear()}-${dosCifras(base.getMonth() + 1)}-${dosCifras(base.getDate())}`;
  if (m[1] === 'ayer') fecha = fechaUTC(Date.parse(`${fecha}T12:00:00Z`) - 24 * HORA);
  if (m[1] === 'jornada') fecha = fechaUTC(arranque - 10 * HORA);
  return Date.parse(`${fecha}T${m[2] ?? '00:00'}:00-04:00`);
}

// What the seed puts in the branch's business day, per payment method, and
// its expenses. `desde` (ms): only the sales made after that instant, as a
// count that follows a saved one reads them.
export function nubeDelDia(demo, sede, arranque, desde = -Infinity) {
  const dia = fechaUTC(arranque - 10 * HORA);
  const inicio = Date.parse(`${dia}T00:00:00-04:00`);
  const hasta = inicio + 30 * HORA;
  const porMetodo = {};
  const facturas = new Map(demo.ventas_facturas
    .filter((f) => f.sede_id === sede && f.estado_activo && !f.cierre_caja_id)
    .filter((f) => { const t = instante(f.fecha_venta, arranque); return t >= Math.max(inicio, desde) && t <= hasta; })
    .map((f) => [f.id, f]));
  for (const p of demo.ventas_pagos) {
    if (facturas.has(p.factura_id)) porMetodo[p.tipo_pago] = (porMetodo[p.tipo_pago] ?? 0) + p.monto;
  }
  const gastos = demo.gastos_sede.filter((g) => g.sede_id === sede && (g.fecha === '@jornada' || g.fecha === dia) && !g.cierre_caja_id)
    .reduce((a, g) => a + g.monto_usd, 0);
  return { porMetodo, gastos };
}
