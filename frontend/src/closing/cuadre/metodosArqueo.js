// The cash count's payment methods: one key per method however it is spelt
// (the branch's names, the cloud's `tipo_pago`, past closings, what the
// cashier types), the currency each is counted in, and the list the count
// shows. The back end's report names are a separate canon on purpose.
import { normalizarBusqueda } from '../../core/busqueda/busqueda.js';

export const METODOS_BASE = Object.freeze([
  { id: 'Zelle', iconKey: 'DollarSign', color: 'text-purple-400', defaultMoneda: 'USD', modoArqueo: 'individual' },
  { id: 'Pago Móvil', iconKey: 'Smartphone', color: 'text-indigo-400', defaultMoneda: 'VES', modoArqueo: 'individual' },
  { id: 'Biopago', iconKey: 'Smartphone', color: 'text-rose-400', defaultMoneda: 'VES', modoArqueo: 'lote' },
  { id: 'Punto de Venta', iconKey: 'CreditCard', color: 'text-emerald-400', defaultMoneda: 'VES', modoArqueo: 'lote' },
  { id: 'Binance Pay (USDT)', iconKey: 'Wallet', color: 'text-amber-400', defaultMoneda: 'USD', modoArqueo: 'individual' },
  { id: 'Efectivo Bs', iconKey: 'Wallet', color: 'text-sky-400', defaultMoneda: 'VES', modoArqueo: 'lote' },
  { id: 'Efectivo USD', iconKey: 'DollarSign', color: 'text-emerald-500', defaultMoneda: 'USD', modoArqueo: 'lote' },
  { id: 'Cashea', iconKey: 'DollarSign', color: 'text-amber-400', defaultMoneda: 'USD', modoArqueo: 'individual' },
  { id: 'PayPal', iconKey: 'DollarSign', color: 'text-blue-500', defaultMoneda: 'USD', modoArqueo: 'individual' },
  { id: 'Crédito', iconKey: 'CreditCard', color: 'text-amber-500', defaultMoneda: 'USD', modoArqueo: 'individual' },
].map(Object.freeze));

const EFECTIVO_BS = new Set(['efectivobs', 'efectivobolivares', 'efectbs', 'efectivoenbolivaresbs', 'ves', 'bs']);
const EFECTIVO_USD = new Set([
  'efectivousd', 'efectivodolares', 'efect', 'efectivoendolares', 'efectivodivisa', 'efectivo', 'usd', 'dolares',
  'cash', 'cashusd',
]);
const ETIQUETAS = new Set(['bs', 'ves', 'usd', 'usdt', '$', 'bolivares', 'dolares', 'dolares usa', 'pos']);

const contiene = (d, ...partes) => partes.some((p) => d.includes(p));

// First rule that holds decides; "Depósito" lands on "punto" through "pos".
const REGLAS = [
  [(d) => contiene(d, 'credit', 'cuentaporcobrar') || d === 'cpc' || d === 'fiado', 'credito'],
  [(d) => contiene(d, 'cortes', 'regal'), 'cortesia'],
  [(d) => d.includes('cashea'), 'cashea'],
  [(d) => contiene(d, 'biopago', 'bioppago'), 'biopago'],
  [(d) => contiene(d, 'pagomovil', 'movil'), 'pagomovil'],
  [(d) => contiene(d, 'punto', 'pos', 'tarjeta', 'debito'), 'punto'],
  [(d) => d.includes('zelle'), 'zelle'],
  [(d) => contiene(d, 'binance', 'usdt', 'crypto'), 'binance'],
  [(d) => contiene(d, 'efectivobs', 'bolivar'), 'efectivobs'],
  [(d) => contiene(d, 'efectivousd', 'dolar', 'efectivo') && !d.includes('cashea'), 'efectivousd'],
  [(d) => d.includes('transfer'), 'transferencia'],
  [(d) => d.includes('paypal'), 'paypal'],
];

const soloAlfanumerico = (s) => s.replace(/[^a-z0-9]/g, '');
const texto = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));

// A day's thousands of payments carry a handful of names: each is worked out once.
const canones = new Map();
const MAX_CANONES = 1000;

export function canonMetodo(nombre) {
  const t = texto(nombre);
  let c = canones.get(t);
  if (c === undefined) {
    if (canones.size >= MAX_CANONES) canones.clear();
    c = calcularCanon(t);
    canones.set(t, c);
  }
  return c;
}

function calcularCanon(nombre) {
  const n = normalizarBusqueda(nombre);
  if (n === '') return '';
  const i = soloAlfanumerico(n);
  if (EFECTIVO_BS.has(i)) return 'efectivobs';
  if (EFECTIVO_USD.has(i)) return 'efectivousd';
  const d = soloAlfanumerico(n.replace(/\(([^)]*)\)/g, (todo, dentro) => (ETIQUETAS.has(dentro.trim()) ? ' ' : todo)));
  for (const [cumple, canon] of REGLAS) if (cumple(d)) return canon;
  return d || i;
}

const llano = (s) => texto(s).trim().toLowerCase();

export function mismoMetodo(a, b) {
  const x = texto(a);
  const y = texto(b);
  if (x === '' || y === '') return false;
  if (x === y || llano(x) === llano(y)) return true;
  const c = canonMetodo(x);
  return c !== '' && c === canonMetodo(y);
}

export const esMetodoLote = (nombre) => ['punto', 'biopago'].includes(canonMetodo(nombre));
export const esMetodoEfectivo = (nombre) => ['efectivousd', 'efectivobs'].includes(canonMetodo(nombre));

// A method object: its own mode first, else by its name.
export const cuentaPorLote = (metodo) =>
  metodo?.modoArqueo ? metodo.modoArqueo === 'lote' : esMetodoLote(metodo?.id);

const PISTAS_VES = ['boliv', 'movil', 'móvil', 'punto', 'biopago', 'vzla'];

export function monedaMetodo(nombre, canal) {
  const n = llano(nombre);
  if (n.includes('(bs)') || n.includes('(ves)') || n.endsWith(' bs')) return 'VES';
  if (n.includes('(usd)') || n.includes('($)') || n.endsWith(' usd')) return 'USD';
  const k = llano(canal).toUpperCase();
  if (k === 'BS' || k === 'VES') return 'VES';
  if (k === 'USD' || k === 'DIVISA') return 'USD';
  if (['efectivobs', 'pagomovil', 'punto', 'biopago'].includes(canonMetodo(nombre))) return 'VES';
  return PISTAS_VES.some((p) => n.includes(p)) ? 'VES' : 'USD';
}

const REFERENCIAS_FALSAS = new Set([
  'cashea', 'credito', 'crédito', 'auto-validado', 'n/a', 'na', 's/r', 'sin referencia', 'pos', 'efectivo', '0', '0000',
]);

export function esReferenciaReal(referencia) {
  const r = llano(referencia);
  return r !== '' && !REFERENCIAS_FALSAS.has(r);
}

const esObjeto = (v) => v != null && typeof v === 'object' && !Array.isArray(v);

export function metodosDeSede(metodosEmpresa, catalogo, sede) {
  if (!Array.isArray(metodosEmpresa)) return [];
  const config = esObjeto(catalogo) ? catalogo : {};
  const porSede = esObjeto(config.metodos_sedes) ? config.metodos_sedes : null;
  const canales = esObjeto(config.metodos_canales) ? config.metodos_canales : {};
  const real = texto(sede) !== '' && sede !== 'local';
  const r = [];
  for (const m of metodosEmpresa) {
    if (typeof m !== 'string' || m.trim() === '') continue;
    const nombre = m.trim();
    if (real && porSede) {
      const suya = porSede[nombre] ?? porSede[m];
      if (suya != null && suya !== '' && suya !== sede) continue;
    }
    const canal = canales[nombre] ?? canales[m];
    r.push({ nombre, canal: typeof canal === 'string' ? canal : '' });
  }
  return r;
}

// The currency past closings counted a method in, by its plain name or canon.
function monedaHistorica(historicas, nombre) {
  if (!historicas) return '';
  return historicas[llano(nombre)] || historicas[canonMetodo(nombre)] || '';
}

const UMBRAL_LISTADO = 0.001;

export function construirMetodosArqueo(
  base = METODOS_BASE, configurados = [], esperados = {}, clientes = {}, extras = [], historicas = {},
) {
  const lista = [];
  const canones = new Set();
  const agregar = (m) => {
    const id = texto(m?.id).trim();
    const canon = canonMetodo(id);
    if (id === '' || canon === '' || canon === 'cortesia' || canones.has(canon)) return;
    canones.add(canon);
    lista.push({
      ...m,
      iconKey: m.iconKey || 'GripHorizontal',
      modoArqueo: m.modoArqueo || (esMetodoLote(id) ? 'lote' : 'individual'),
    });
  };
  const detectado = (nombre, canal, iconKey, color) => {
    const historica = monedaHistorica(historicas, nombre);
    agregar({
      id: nombre, iconKey, color, isCustom: true, isAutoDetected: true,
      defaultMoneda: historica || monedaMetodo(nombre, canal),
      monedaBloqueada: Boolean(historica),
    });
  };

  for (const m of base ?? []) agregar(m);
  for (const c of configurados ?? []) detectado(texto(c?.nombre), c?.canal, 'Smartphone', 'text-sky-400');
  const vistos = [
    ...Object.entries(esperados ?? {}).filter(([, v]) => Math.abs(Number(v) || 0) > UMBRAL_LISTADO).map(([k]) => k),
    ...Object.entries(clientes ?? {}).filter(([, v]) => Array.isArray(v) && v.length > 0).map(([k]) => k),
  ];
  for (const nombre of vistos) {
    const credito = canonMetodo(nombre) === 'credito';
    detectado(nombre, undefined, credito ? 'DollarSign' : 'GripHorizontal', credito ? 'text-amber-400' : 'text-cyan-400');
  }
  for (const m of extras ?? []) agregar(m);
  return lista;
}
