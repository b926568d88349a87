// How a stored shift closing reads in the history: its title, figures and
// the breakdown by method and bank. Closings imported from the cloud may lack
// any field, and older ones keep their rows only in `desglose_json`.
import { dinero, numero, textoDe } from '../cuadre/figuras.js';

const recortado = (v) => textoDe(v).trim();

export function tituloCierre(c) {
  const turno = recortado(c?.turno);
  if (turno) return `Cierre de ${turno}`;
  const id = recortado(c?.id).replace(/^cierre-?/i, '');
  if (id) return `Cierre #${id.slice(-6).toUpperCase()}`;
  return 'Cierre de Turno';
}

export const cajeroDe = (c) => recortado(c?.cajero) || recortado(c?.usuario_nombre) || 'General';

// The short key, else the long one the cloud names the column by.
const deClave = (c, corta, larga) => (c?.[corta] != null ? numero(c[corta]) : numero(c?.[larga]));

export function cifrasCierre(c) {
  const fisico = deClave(c, 'total_fisico_usd', 'total_fisico');
  const sistema = deClave(c, 'total_esperado_usd', 'total_sistema');
  const diferencia = c?.diferencia_usd != null || c?.diferencia != null
    ? deClave(c, 'diferencia_usd', 'diferencia')
    : fisico - sistema;
  return {
    fisico,
    sistema,
    diferencia,
    tasa: numero(c?.tasa_cambio),
    efectivoUsd: deClave(c, 'efectivo_usd', 'real_efectivo_usd'),
    efectivoBs: deClave(c, 'efectivo_bs', 'real_efectivo_bs'),
    bancosUsd: deClave(c, 'bancos_usd', 'real_bancos_usd'),
    bancosBs: deClave(c, 'bancos_bs', 'real_bancos_bs'),
  };
}

export const cuadrado = (d) => Math.abs(d) <= 0.01;

// A difference as the count's footer writes it: the sign of its cents,
// then "$" and the amount ("-$2,00", "+$0,50", "$0,00").
export function textoDiferencia(d) {
  const centimos = Math.round(numero(d) * 100);
  return `${centimos > 0 ? '+' : centimos < 0 ? '-' : ''}$${dinero(Math.abs(centimos) / 100)}`;
}

// "2026-03-07" → "7/3/2026"; anything else as stored.
export function fechaDetalle(v) {
  const t = recortado(v);
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(t);
  if (!m) return t;
  const [a, mes, dia] = [Number(m[1]), Number(m[2]), Number(m[3])];
  if (mes < 1 || mes > 12 || dia < 1 || dia > 31) return t;
  return `${dia}/${mes}/${a}`;
}

function filasDe(c) {
  if (Array.isArray(c?.transacciones) && c.transacciones.length > 0) return c.transacciones;
  if (typeof c?.desglose_json !== 'string' || c.desglose_json.trim() === '') return [];
  try {
    const d = JSON.parse(c.desglose_json);
    if (Array.isArray(d)) return d;
    return Array.isArray(d?.transacciones) ? d.transacciones : [];
  } catch {
    return [];
  }
}

const PISTAS_VES = ['BS', 'PAGO MÓVIL', 'PAGOMOVIL', 'PUNTO', 'BIOPAGO'];
const SIN_BANCO = 'Sin banco/referencia';

const bancoDe = (f) => {
  const b = recortado(f?.banco);
  return b === '' || b.toUpperCase() === 'N/A' ? SIN_BANCO : b;
};

export const referenciaDe = (f) => {
  const r = recortado(f?.referencia);
  return r === '' || r.toUpperCase() === 'N/A' ? 'S/R' : r;
};

// The declared amounts stand in for the rows of a closing that has none.
const CONSOLIDADOS = [
  ['bancosBs', 'PAGO MÓVIL / BANCOS BS', 'VES', 'Bancos Nacionales', 'Lote Consolidado'],
  ['bancosUsd', 'ZELLE / BANCOS USD', 'USD', 'Cuentas Internacionales', 'Consolidado USD'],
  ['efectivoBs', 'EFECTIVO BS', 'VES', 'Caja Gaveta', 'Conteo Físico'],
  ['efectivoUsd', 'EFECTIVO USD', 'USD', 'Caja Gaveta', 'Conteo Físico'],
];

function agrupar(filas) {
  const grupos = new Map();
  for (const f of filas) {
    const nombre = recortado(f?.metodo).toUpperCase() || 'GENERAL';
    let g = grupos.get(nombre);
    if (!g) {
      const moneda = recortado(f?.moneda).toUpperCase()
        || (PISTAS_VES.some((p) => nombre.includes(p)) ? 'VES' : 'USD');
      g = { nombre, moneda, total: 0, filas: [], bancos: new Map() };
      grupos.set(nombre, g);
    }
    const monto = numero(f?.monto);
    g.total += monto;
    g.filas.push(f);
    const banco = bancoDe(f);
    const b = g.bancos.get(banco) ?? { banco, total: 0, filas: [] };
    b.total += monto;
    b.filas.push(f);
    g.bancos.set(banco, b);
  }
  return [...grupos.values()].map((g) => ({ ...g, bancos: [...g.bancos.values()] }));
}

// The groups of the detail: {nombre, moneda, total, filas, bancos: [{banco, total, filas}]}.
export function gruposCierre(c) {
  const filas = filasDe(c);
  if (filas.length > 0) return agrupar(filas);
  const cifras = cifrasCierre(c);
  return agrupar(CONSOLIDADOS.filter(([k]) => cifras[k] > 0).map(([k, metodo, moneda, banco, referencia]) => ({
    metodo, moneda, banco, referencia, monto: cifras[k], cliente: '',
  })));
}
