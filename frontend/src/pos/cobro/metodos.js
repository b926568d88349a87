// Payment methods and receiving accounts as the checkout offers them: the
// bank and channel a method needs, the methods and accounts of this branch,
// and each channel's texts.
import { recortar } from '../../core/texto/texto.js';

export const SEDE_LOCAL = 'sede-local';

const plegar = (t) => recortar(t).toLowerCase();

// The name's substrings, tested in this order: "depósito" holds "pos".
const REGLAS = [
  [['efectivo', 'cash', 'cortes', 'vale', 'bono'], false, 'OTRO'],
  [['movil', 'móvil'], true, 'PAGO_MOVIL'],
  [['punto', 'pos', 'tarjeta', 'debito', 'débito'], true, 'PUNTO'],
  [['zelle'], true, 'ZELLE'],
  [['binance', 'usdt'], true, 'BINANCE'],
  [['transf', 'banco'], true, 'TRANSFERENCIA'],
];

// {requiereBanco, canal} of a method name: its detailed record first.
export function clasificarMetodo(nombre, detallados = []) {
  const clave = plegar(nombre);
  const detallado = detallados.find((m) => plegar(m?.nombre) === clave);
  if (detallado) return { requiereBanco: Boolean(detallado.requiere_banco), canal: detallado.canal || 'OTRO' };
  const texto = String(nombre ?? '').toLowerCase();
  for (const [partes, requiereBanco, canal] of REGLAS) {
    if (partes.some((p) => texto.includes(p))) return { requiereBanco, canal };
  }
  return { requiereBanco: false, canal: 'OTRO' };
}

const deEstaSede = (sedeFila, sede) => !sedeFila || sedeFila === sede || sede === SEDE_LOCAL;

// The method names, less those whose detailed record is another branch's.
export function metodosOfrecidos(metodos = [], detallados = [], sede = SEDE_LOCAL) {
  return metodos.filter((nombre) => {
    const d = detallados.find((m) => m?.nombre === nombre);
    return !d || deEstaSede(d.sede_id, sede);
  });
}

export function cuentasDelCanal(cuentas = [], canal, sede = SEDE_LOCAL) {
  return cuentas.filter((c) => c && c.activo && c.canal === canal && deEstaSede(c.sede_id, sede));
}

// One account as its choice reads.
export const textoCuenta = (c) => [c.alias, c.banco, c.cedula_rif || c.telefono || c.correo_o_identificador]
  .filter((t) => recortar(t) !== '').join(' • ');

const TEXTOS = {
  PUNTO: { cuenta: 'Punto de Venta', elegir: 'Terminal POS', ejemplo: 'Ej: Punto BNC 1', referencia: 'Ref. Voucher (Ticket)', ejemploRef: 'Ej: 004812' },
  PAGO_MOVIL: { cuenta: 'Cuenta Pago Móvil', ejemplo: 'Ej: Pago Móvil Banesco', referencia: 'Nro. Referencia (Bs)', ejemploRef: 'Ej: 894120' },
  ZELLE: { cuenta: 'Cuenta Zelle', ejemplo: 'Ej: Zelle Tienda', referencia: 'Ref. / Titular Zelle' },
  BINANCE: { cuenta: 'Cuenta Binance', ejemplo: 'Ej: Binance Pay ID' },
  TRANSFERENCIA: { cuenta: 'Cuenta Bancaria' },
};
const POR_DEFECTO = { cuenta: 'Banco / Cuenta', elegir: 'Cuenta', ejemplo: 'Ej: Banesco', referencia: 'Nro. Referencia', ejemploRef: 'Ej: Ref o Titular' };

export const textosCanal = (canal) => ({ ...POR_DEFECTO, ...TEXTOS[canal] });
