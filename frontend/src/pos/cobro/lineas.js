// The checkout's payment lines, as pure functions: each takes the lines and
// returns the next ones. `tasa` is the lines' rate (never 0).
import { clasificarMetodo, cuentasDelCanal } from './metodos.js';
import { dosDecimales, numero } from './importes.js';
import { aBolivares } from '../../core/texto/bolivares.js';

// A bolívar field's text: the page's one rounding, as the field reads it.
const enBs = (usd, tasa) => aBolivares(usd, tasa).toFixed(2);

let ultimoId = 0;
const nuevoId = () => `pago-${++ultimoId}`;

export function nuevaLinea(metodo, usd, tasa) {
  return {
    id: nuevoId(),
    metodo: metodo ?? '',
    usd: usd === '' ? '' : dosDecimales(usd),
    bs: usd === '' ? '' : enBs(usd, tasa),
    referencia: '',
    cuenta: '',
    comprobante: '',
    verificado: false,
    manual: false,
    cuentaEscrita: false,
  };
}

// A payment already taken, as `ObtenerPagosPedido` gives it.
export function lineaDePago(p, tasa) {
  const monto = numero(p.monto);
  return {
    ...nuevaLinea(p.tipo || 'Pago Móvil', monto, tasa),
    referencia: p.referencia ?? '',
    cuenta: p.cuenta_receptora_alias || p.banco || '',
    comprobante: p.comprobante_url ?? '',
    verificado: Boolean(p.verificado),
  };
}

const cambiar = (lineas, id, fn) => lineas.map((l) => (l.id === id ? fn(l) : l));

export const escribirUsd = (lineas, id, texto, tasa) => cambiar(lineas, id, (l) => ({
  ...l, usd: texto, bs: texto === '' ? '' : enBs(numero(texto), tasa), manual: true,
}));

export const escribirBs = (lineas, id, texto, tasa) => cambiar(lineas, id, (l) => ({
  ...l, bs: texto, usd: texto === '' ? '' : dosDecimales(numero(texto) / tasa), manual: true,
}));


// A method chosen: a bank method keeps a matching account or takes the
// first; one without bank drops the account and the reference.
export function elegirMetodo(lineas, id, metodo, { detallados, cuentas, sede }) {
  const { requiereBanco, canal } = clasificarMetodo(metodo, detallados);
  return cambiar(lineas, id, (l) => {
    const base = { ...l, metodo, cuentaEscrita: false };
    if (!requiereBanco) return { ...base, cuenta: '', referencia: '' };
    const validas = cuentasDelCanal(cuentas, canal, sede);
    if (!validas.length || validas.some((c) => c.alias === l.cuenta)) return base;
    return { ...base, cuenta: validas[0].alias };
  });
}

export const agregarLinea = (lineas, credito, tasa) => [...lineas, nuevaLinea('', credito >= 0.01 ? credito : '', tasa)];

// The last line stays.
export const quitarLinea = (lineas, id) => (lineas.length > 1 ? lineas.filter((l) => l.id !== id) : lineas);

export const faltaMetodo = (l) => numero(l.usd) > 0 && !l.metodo;

// After a tip change, a lone line follows the amount to collect, in dollars
// and in bolívares at the lines' rate: a bolívar text left behind would be
// collected short of the tip.
export const seguirPropina = (lineas, aCobrar, tasa) => (lineas.length === 1
  ? [{ ...lineas[0], usd: dosDecimales(aCobrar), bs: enBs(aCobrar, tasa) }]
  : lineas);
