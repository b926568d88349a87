// A stand-in for the page's method toolkit in these tests: the canon of the
// names the tests use, and the ten base methods.
const CANON = {
  'pago móvil': 'pagomovil', 'pago movil': 'pagomovil', zelle: 'zelle', 'punto de venta': 'punto', biopago: 'biopago',
  'efectivo bs': 'efectivobs', 'efectivo usd': 'efectivousd', crédito: 'credito', credito: 'credito', cashea: 'cashea',
  'binance pay (usdt)': 'binance', paypal: 'paypal',
};
const canonMetodo = (n) => {
  const t = String(n ?? '').trim().toLowerCase();
  return t === '' ? '' : CANON[t] ?? t.replace(/[^a-z0-9]/g, '');
};
const PLACEHOLDERS = new Set(['cashea', 'credito', 'crédito', 'auto-validado', 'n/a', 'na', 's/r', 'sin referencia', 'pos', 'efectivo', '0', '0000']);

export const kit = {
  canonMetodo,
  mismoMetodo: (a, b) => Boolean(a && b) && (a === b || (canonMetodo(a) !== '' && canonMetodo(a) === canonMetodo(b))),
  esMetodoLote: (n) => ['punto', 'biopago'].includes(canonMetodo(n)),
  esMetodoEfectivo: (n) => ['efectivousd', 'efectivobs'].includes(canonMetodo(n)),
  monedaMetodo: (n) => (['efectivobs', 'pagomovil', 'punto', 'biopago'].includes(canonMetodo(n)) ? 'VES' : 'USD'),
  esReferenciaReal: (r) => {
    const t = String(r ?? '').trim().toLowerCase();
    return t !== '' && !PLACEHOLDERS.has(t);
  },
  montoEnMoneda: (usd, moneda, tasa) => {
    if (typeof usd !== 'number' || Math.abs(usd) < 0.001) return '';
    return (moneda === 'VES' ? usd * (tasa > 0 ? tasa : 1) : usd).toFixed(2);
  },
};

const base = (id, defaultMoneda, modoArqueo) => ({ id, iconKey: 'GripHorizontal', color: 'text-sky-400', defaultMoneda, modoArqueo });
export const METODOS_BASE = [
  base('Zelle', 'USD', 'individual'), base('Pago Móvil', 'VES', 'individual'), base('Biopago', 'VES', 'lote'),
  base('Punto de Venta', 'VES', 'lote'), base('Binance Pay (USDT)', 'USD', 'individual'), base('Efectivo Bs', 'VES', 'lote'),
  base('Efectivo USD', 'USD', 'lote'), base('Cashea', 'USD', 'individual'), base('PayPal', 'USD', 'individual'),
  base('Crédito', 'USD', 'individual'),
];
