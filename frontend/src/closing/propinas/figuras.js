// The tips screen's figures, all computed from the report's sales: the
// narrowing, the totals, the groups by cashier, waiter and method, and the
// card of the active cashier's own sales.
import { addDays, format, startOfMonth, startOfWeek } from 'date-fns';
import { normalizarBusqueda } from '../../core/busqueda/busqueda.js';

export const UMBRAL = 0.001;
export const FILAS_POR_TANDA = 100;

const texto = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
const numero = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const lista = (v) => (Array.isArray(v) ? v : []);

// A report read with its defaults: a missing or mistyped member never breaks
// the screen.
export function leerReporte(r) {
  const o = r && typeof r === 'object' ? r : {};
  return {
    modo: texto(o.modo),
    origen: texto(o.origen),
    advertencia: texto(o.advertencia),
    usuario_activo_id: texto(o.usuario_activo_id),
    usuario_activo_nombre: texto(o.usuario_activo_nombre),
    facturas: lista(o.facturas)
      .filter((f) => f && typeof f === 'object')
      .map((f) => ({
        ...f,
        id: texto(f.id),
        id_pos: texto(f.id_pos),
        numero_documento: texto(f.numero_documento),
        numero_orden: texto(f.numero_orden),
        fecha_creacion: texto(f.fecha_creacion),
        nombre_eventual: texto(f.nombre_eventual),
        cliente_nombre: texto(f.cliente_nombre),
        cajero: texto(f.cajero),
        cajero_nombre: texto(f.cajero_nombre),
        usuario_id: texto(f.usuario_id),
        mesero_nombre: texto(f.mesero_nombre),
        total: numero(f.total),
        propina: numero(f.propina),
        propina_bs: numero(f.propina_bs),
        propina_efectivo_usd: numero(f.propina_efectivo_usd),
        propina_digital_usd: numero(f.propina_digital_usd),
        tasa_bcv: numero(f.tasa_bcv),
        metodos_pago: lista(f.metodos_pago).map(texto).filter((m) => m.trim() !== ''),
        pagos: lista(f.pagos).filter((p) => p && typeof p === 'object'),
        es_mi_usuario: f.es_mi_usuario === true,
        es_local: f.es_local === true,
      })),
  };
}

export const nombreCajero = (f) => (f.cajero_nombre || f.cajero || '').trim();

export const esEfectivo = (metodo) => {
  const n = normalizarBusqueda(metodo);
  return n.includes('efectivo') || n.includes('cash');
};

// The active cashier: the screen's input, else the report's.
export function usuarioActivo(cajero, reporte) {
  return {
    id: texto(cajero?.id) || reporte?.usuario_activo_id || '',
    nombre: texto(cajero?.nombre) || reporte?.usuario_activo_nombre || '',
  };
}

export const hayUsuarioActivo = (activo) => Boolean(normalizarBusqueda(activo.id) || normalizarBusqueda(activo.nombre));

export function esMia(f, activo) {
  if (f.es_mi_usuario) return true;
  const id = normalizarBusqueda(activo.id);
  if (id && id === normalizarBusqueda(f.usuario_id)) return true;
  const nombre = normalizarBusqueda(activo.nombre);
  return Boolean(nombre) && nombre === normalizarBusqueda(nombreCajero(f));
}

export function montoBs(f, tasaEfectiva) {
  if (f.propina_bs > 0) return f.propina_bs;
  return f.propina * Math.max(1, f.tasa_bcv || numero(tasaEfectiva));
}

export function filtrarFacturas(facturas, { alcance, cajero, filtroCaja, busqueda }, activo) {
  const elegido = normalizarBusqueda(cajero);
  const buscado = normalizarBusqueda(busqueda);
  return facturas.filter((f) => {
    if (alcance === 'mi_caja') {
      if (!esMia(f, activo)) return false;
    } else if (elegido && normalizarBusqueda(nombreCajero(f)) !== elegido) {
      return false;
    }
    if (filtroCaja === 'efectivo' && f.propina_efectivo_usd <= UMBRAL) return false;
    if (filtroCaja === 'digital' && f.propina_digital_usd <= UMBRAL) return false;
    if (!buscado) return true;
    return camposBusqueda(f).some((c) => c.includes(buscado));
  });
}

// The searched fields of a sale, normalised once per loaded report: a key
// typed in the search box then only compares.
const normalizados = new WeakMap();
function camposBusqueda(f) {
  let campos = normalizados.get(f);
  if (!campos) {
    campos = [
      f.numero_documento, f.numero_orden, f.id_pos, f.id, f.cliente_nombre || f.nombre_eventual,
      nombreCajero(f), f.mesero_nombre, f.metodos_pago.join(' '),
    ].map(normalizarBusqueda);
    normalizados.set(f, campos);
  }
  return campos;
}

export function totales(facturas, tasaEfectiva) {
  let propinas = 0, bs = 0, efectivo = 0, digital = 0;
  for (const f of facturas) {
    propinas += f.propina;
    bs += montoBs(f, tasaEfectiva);
    efectivo += f.propina_efectivo_usd;
    digital += f.propina_digital_usd;
  }
  const cantidad = facturas.length;
  const pctEfectivo = propinas > 0 ? Math.round((efectivo / propinas) * 100) : 0;
  const pctDigital = propinas > 0 ? Math.max(0, 100 - pctEfectivo) : 0;
  return { propinas, bs, efectivo, digital, cantidad, promedio: cantidad ? propinas / cantidad : 0, pctEfectivo, pctDigital };
}

// Groups by a normalised key, in first-appearance order; the sort by the
// dollar sum is stable, so equal sums keep that order.
function agrupar(facturas, repartir) {
  const grupos = new Map();
  const tomar = (clave, nuevo) => {
    if (!grupos.has(clave)) grupos.set(clave, nuevo());
    return grupos.get(clave);
  };
  for (const f of facturas) repartir(f, tomar);
  return [...grupos.values()].sort((a, b) => b.usd - a.usd);
}

export function porCajero(facturas, activo, tasaEfectiva) {
  return agrupar(facturas, (f, tomar) => {
    const nombre = nombreCajero(f) || 'Cajero POS';
    const g = tomar(normalizarBusqueda(nombre), () => ({ nombre, facturas: 0, usd: 0, bs: 0, efectivo: 0, digital: 0, mio: false }));
    g.facturas += 1;
    g.usd += f.propina;
    g.bs += montoBs(f, tasaEfectiva);
    g.efectivo += f.propina_efectivo_usd;
    g.digital += f.propina_digital_usd;
    if (esMia(f, activo)) g.mio = true;
  });
}

export function porMesero(facturas, tasaEfectiva) {
  return agrupar(facturas, (f, tomar) => {
    const nombre = f.mesero_nombre.trim() || 'Sin asignar';
    const g = tomar(normalizarBusqueda(nombre), () => ({ nombre, facturas: 0, usd: 0, bs: 0 }));
    g.facturas += 1;
    g.usd += f.propina;
    g.bs += montoBs(f, tasaEfectiva);
  });
}

export const SIN_METODO = 'Sin método registrado';

export function porMetodo(facturas, tasaEfectiva) {
  return agrupar(facturas, (f, tomar) => {
    const bs = montoBs(f, tasaEfectiva);
    if (f.pagos.length === 0) {
      const g = tomar(normalizarBusqueda(SIN_METODO), () => ({ nombre: SIN_METODO, efectivo: false, facturas: 0, usd: 0, bs: 0 }));
      g.facturas += 1;
      g.usd += f.propina;
      g.bs += bs;
      return;
    }
    const pesos = new Map();
    for (const p of f.pagos) {
      const nombre = texto(p.tipo).trim();
      if (!nombre) continue;
      const clave = normalizarBusqueda(nombre);
      const peso = Math.max(0, numero(p.monto));
      const actual = pesos.get(clave);
      pesos.set(clave, { nombre: actual?.nombre ?? nombre, peso: (actual?.peso ?? 0) + peso });
    }
    let suma = 0;
    for (const v of pesos.values()) suma += v.peso;
    if (suma <= 0) {
      for (const v of pesos.values()) v.peso = 1;
      suma = pesos.size;
    }
    if (suma <= 0) return;
    for (const [clave, v] of pesos) {
      const g = tomar(clave, () => ({ nombre: v.nombre, efectivo: esEfectivo(v.nombre), facturas: 0, usd: 0, bs: 0 }));
      g.facturas += 1;
      g.usd += (f.propina * v.peso) / suma;
      g.bs += (bs * v.peso) / suma;
    }
  });
}

// My own sales over the whole loaded list, whatever the narrowing.
export function miCaja(facturas, activo, tasaEfectiva) {
  let cantidad = 0, usd = 0, bs = 0, efectivo = 0;
  for (const f of facturas) {
    if (!esMia(f, activo)) continue;
    cantidad += 1;
    usd += f.propina;
    bs += f.propina_bs > 0 ? f.propina_bs : f.propina * Math.max(1, numero(tasaEfectiva));
    efectivo += f.propina_efectivo_usd;
  }
  return { cantidad, usd, bs, efectivo };
}

// One entry per normalised name, as first spelled, sorted alphabetically.
export function cajerosDisponibles(facturas) {
  const vistos = new Map();
  for (const f of facturas) {
    const nombre = nombreCajero(f) || 'Cajero POS';
    const clave = normalizarBusqueda(nombre);
    if (!vistos.has(clave)) vistos.set(clave, nombre);
  }
  return [...vistos.values()].sort((a, b) => a.localeCompare(b, 'es'));
}

// The ticket: its document number, else the order number, else the first 8
// characters of the till's or the cloud's id, in capitals.
export function ticket(f) {
  return f.numero_documento || f.numero_orden || (f.id_pos || f.id).slice(0, 8).toUpperCase();
}

const dia = (d) => format(d, 'yyyy-MM-dd');

// Presets on the machine's clock; the week starts on Monday, so a Sunday is
// its last day.
export function presetsPropinas(hoy = new Date()) {
  return [
    { etiqueta: 'Hoy', desde: dia(hoy), hasta: dia(hoy) },
    { etiqueta: 'Ayer', desde: dia(addDays(hoy, -1)), hasta: dia(addDays(hoy, -1)) },
    { etiqueta: 'Semana', desde: dia(startOfWeek(hoy, { weekStartsOn: 1 })), hasta: dia(hoy) },
    { etiqueta: 'Este mes', desde: dia(startOfMonth(hoy)), hasta: dia(hoy) },
  ];
}
