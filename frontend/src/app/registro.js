// The page's composition: what each subsystem folder exports from its
// index.js, merged into one registry that the main screen, the side menu,
// the header, the administration window, the tour and the bridge read.
// A new subsystem joins with one line in SUBSISTEMAS.
import core from '../core/index.js';
import pos from '../pos/index.js';
import printing from '../printing/index.js';
import orders from '../orders/index.js';
import closing from '../closing/index.js';
import sync from '../sync/index.js';
import waiter from '../waiter/index.js';
import { unirOperaciones } from './operaciones.js';

export const SUBSISTEMAS = [core, pos, printing, orders, closing, sync, waiter];

const porOrden = (a, b) => (a.orden ?? 0) - (b.orden ?? 0);

// Two subsystems claiming one id is a wiring mistake: it must not load.
function sinRepetir(que, lista, clave = (x) => x.id) {
  const vistos = new Map();
  for (const x of lista) {
    const k = clave(x);
    if (vistos.has(k)) throw new Error(`${que} "${k}" está en ${vistos.get(k)} y en ${x.subsistema}`);
    vistos.set(k, x.subsistema);
  }
  return lista;
}

export function unirSubsistemas(subsistemas) {
  const todos = (campo) => subsistemas.flatMap((s) => (s[campo] ?? []).map((x) => ({ ...x, subsistema: s.nombre })));

  const vistas = sinRepetir('La vista', todos('vistas')).sort(porOrden);
  const dialogos = sinRepetir('El diálogo', todos('dialogos'));
  const pestanasAdmin = sinRepetir('La pestaña de administración', todos('pestanasAdmin')).sort(porOrden);
  const pestanas = sinRepetir('La pestaña', todos('pestanas'), (p) => `${p.pantalla}/${p.id}`).sort(porOrden);
  const modulosGuia = sinRepetir('El módulo de la guía', todos('modulosGuia'));
  // What the frame's buttons run that a later subsystem owns (the sync-now action).
  const acciones = {};
  const duenoAccion = {};
  for (const s of subsistemas) {
    for (const [id, fn] of Object.entries(s.acciones ?? {})) {
      if (id in acciones) throw new Error(`La acción "${id}" está en ${duenoAccion[id]} y en ${s.nombre}`);
      acciones[id] = fn;
      duenoAccion[id] = s.nombre;
    }
  }

  // Hooks the main screen runs on every render, in this order.
  const enlaces = subsistemas.flatMap((s) => s.enlaces ?? []);

  return {
    subsistemas: subsistemas.map((s) => s.nombre),
    vistas,
    vistaInicial: (vistas.find((v) => v.inicial) ?? vistas[0])?.id ?? null,
    // Where a view is listed: 'pestana' (header), 'gestion' or 'administracion' (side menu).
    vistasEn: (lugar) => vistas.filter((v) => v.lugar === lugar),
    dialogos,
    pestanasAdmin,
    // The tabs that subsystems add to the screen `pantalla` of another one.
    pestanasDe: (pantalla) => pestanas.filter((p) => p.pantalla === pantalla),
    modulosGuia,
    operaciones: unirOperaciones(subsistemas),
    acciones,
    enlaces,
  };
}

export const registro = unirSubsistemas(SUBSISTEMAS);
