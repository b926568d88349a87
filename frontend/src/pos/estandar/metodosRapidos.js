// The payment buttons of the keyboard layout: one per configured method,
// "Crédito" when none is a credit method, each coloured by its kind.
import { normalizarBusqueda } from '../../core/busqueda/busqueda.js';

export const CREDITO = 'Crédito';

const contiene = (texto, ...partes) => partes.some((p) => texto.includes(p));

export function botonesPago(metodos = []) {
  const botones = metodos.map((nombre, i) => ({ nombre, tecla: i === 0 ? 'F12' : '' }));
  const hayCredito = metodos.some((m) => contiene(String(m).toLowerCase(), 'credito', 'crédito'));
  if (!hayCredito) botones.push({ nombre: CREDITO, tecla: botones.length === 0 ? 'F12' : '' });
  return botones;
}

// The kind a method's name says, lower-cased and without accents ("Pago
// Móvil"); the more specific names first ("usdt" is crypto, a card in
// bolívares or dollars is a card).
export function tipoMetodo(nombre) {
  const t = normalizarBusqueda(nombre);
  if (contiene(t, 'zelle')) return 'zelle';
  if (contiene(t, 'binance', 'usdt', 'crypto')) return 'cripto';
  if (contiene(t, 'cashea')) return 'cashea';
  if (contiene(t, 'biopago')) return 'biopago';
  if (contiene(t, 'movil')) return 'movil';
  if (contiene(t, 'punto', 'tarjeta', 'pos')) return 'tarjeta';
  if (contiene(t, 'efectivo bs', 'bolivar') || (t.includes('bs') && !contiene(t, 'pago', 'movil'))) return 'bolivares';
  if (contiene(t, 'usd', 'dolar')) return 'dolares';
  return 'otro';
}

export const CLASES_METODO = {
  dolares: 'bg-green-600 hover:bg-green-500 text-white',
  bolivares: 'bg-emerald-700 hover:bg-emerald-600 text-white',
  movil: 'bg-sky-600 hover:bg-sky-500 text-white',
  zelle: 'bg-violet-600 hover:bg-violet-500 text-white',
  cripto: 'bg-amber-500 hover:bg-amber-400 text-black',
  tarjeta: 'bg-blue-700 hover:bg-blue-600 text-white',
  cashea: 'bg-yellow-400 hover:bg-yellow-300 text-black',
  biopago: 'bg-rose-600 hover:bg-rose-500 text-white',
  otro: 'bg-slate-600 hover:bg-slate-500 text-white',
};
