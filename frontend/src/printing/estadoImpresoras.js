// Between the stored printer settings (PrinterConfig) and the printer
// screen's state, both ways. Pure, so the rules read as a table.

export const TIPO_WINDOWS = 'Impresora de Windows';
export const TIPO_ESCPOS = 'ESC/POS (Red/Serial)';
export const TIPOS_IMPRESORA = [TIPO_WINDOWS, TIPO_ESCPOS];
export const PAPELES = ['58 mm', '80 mm', 'A4', 'Carta'];
export const FUENTES = ['Arial', 'Courier New', 'Times New Roman', 'Consolas'];
export const FUENTE_PREDETERMINADA = 'Courier New';
export const MONEDAS = [
  { id: 'ambos', etiqueta: 'Imprimir ambos (Dólares y Bolívares)' },
  { id: 'usd', etiqueta: 'Imprimir solo Dólares ($)' },
  { id: 'bs', etiqueta: 'Imprimir solo Bolívares (Bs)' },
];
export const TAMANO_MIN = 50;
export const TAMANO_MAX = 150;

// Key order of the stored JSON text.
export const MARGENES_PREDETERMINADOS = Object.freeze({ arriba: 0, abajo: 10, izquierda: 0, derecha: 10 });

export const ESTADO_INICIAL = Object.freeze({
  impresoraRecibo: '',
  impresoraCocina: '',
  impresoraCredito: '',
  tipo: TIPO_WINDOWS,
  papel: '80 mm',
  copiasRecibo: 1,
  copiasCocina: 1,
  margenes: MARGENES_PREDETERMINADOS,
  cabecera: 'MUCHAS GRACIAS POR SU COMPRA',
  pie: '',
  moneda: 'ambos',
  logo: false,
  logoCompleto: false,
  barras: false,
  nombre: true,
  propina: true,
  fuente: FUENTE_PREDETERMINADA,
  tamanoRecibo: 100,
  tamanoCocina: 100,
});

const ETIQUETA_PAPEL = { '58mm': '58 mm', A4: 'A4', Carta: 'Carta' };

export const etiquetaPapel = (papel) => ETIQUETA_PAPEL[papel] ?? '80 mm';
export const valorPapel = (etiqueta) => String(etiqueta).replace(' mm', 'mm').replace(/\s+/g, '');

// A count or percent that is 0, missing or not a number takes its default.
const positivo = (n, defecto) => {
  const v = Number(n);
  return Number.isFinite(v) && v > 0 ? Math.round(v) : defecto;
};

// Text that is not a JSON object gives the defaults; a missing or bad key
// gives its own default, and no margin is below 0.
export function leerMargenes(texto) {
  let leido;
  try {
    leido = JSON.parse(texto);
  } catch {
    leido = null;
  }
  if (!leido || typeof leido !== 'object' || Array.isArray(leido)) return { ...MARGENES_PREDETERMINADOS };
  const r = {};
  for (const [clave, defecto] of Object.entries(MARGENES_PREDETERMINADOS)) {
    const v = Number(leido[clave]);
    r[clave] = Number.isFinite(v) && v >= 0 ? Math.round(v) : defecto;
  }
  return r;
}

export const escribirMargenes = (m) => JSON.stringify(Object.fromEntries(
  Object.keys(MARGENES_PREDETERMINADOS).map((k) => [k, m[k]]),
));

const texto = (v, defecto = '') => (v == null ? defecto : String(v));
const logico = (v, defecto) => (v == null ? defecto : Boolean(v));

// The state fields a read of the settings fills; null (nothing stored, or
// the operation missing) gives the state before loading.
export function desdeConfig(c) {
  if (!c) return { ...ESTADO_INICIAL };
  return {
    impresoraRecibo: texto(c.impresora_recibo),
    impresoraCocina: texto(c.impresora_cocina),
    impresoraCredito: texto(c.impresora_credito),
    tipo: c.tipo_impresora_recibo === 'escpos' ? TIPO_ESCPOS : TIPO_WINDOWS,
    papel: etiquetaPapel(c.papel_recibo),
    copiasRecibo: positivo(c.copias_recibo, 1),
    copiasCocina: positivo(c.copias_cocina, 1),
    margenes: leerMargenes(c.margen_recibo),
    cabecera: texto(c.cabecera_recibo, ESTADO_INICIAL.cabecera),
    pie: texto(c.pie_recibo),
    moneda: texto(c.recibo_moneda) || 'ambos',
    logo: logico(c.recibo_logo, false),
    logoCompleto: logico(c.logo_full_width, false),
    barras: logico(c.recibo_barras, false),
    nombre: logico(c.recibo_nombre, true),
    propina: logico(c.recibo_propina, true),
    fuente: texto(c.fuente_recibo) || FUENTE_PREDETERMINADA,
    tamanoRecibo: positivo(c.tamano_fuente_recibo, 100),
    tamanoCocina: positivo(c.tamano_fuente_cocina, 100),
  };
}

// What a save sends. The company name is never edited here: the back end
// leaves the stored one alone.
export function aConfig(v) {
  return {
    impresora_recibo: v.impresoraRecibo,
    impresora_cocina: v.impresoraCocina,
    impresora_credito: v.impresoraCredito,
    tipo_impresora_recibo: v.tipo === TIPO_ESCPOS ? 'escpos' : 'windows',
    papel_recibo: valorPapel(v.papel),
    copias_recibo: v.copiasRecibo,
    copias_cocina: v.copiasCocina,
    margen_recibo: escribirMargenes(v.margenes),
    cabecera_recibo: v.cabecera,
    pie_recibo: v.pie,
    nombre_empresa: '',
    recibo_logo: v.logo,
    logo_full_width: v.logoCompleto,
    recibo_nombre: v.nombre,
    recibo_barras: v.barras,
    recibo_moneda: v.moneda,
    recibo_propina: v.propina,
    fuente_recibo: v.fuente,
    tamano_fuente_recibo: v.tamanoRecibo,
    tamano_fuente_cocina: v.tamanoCocina,
  };
}

// A list's choices after "(Ninguna)": the current printer first when it is
// no longer installed, so a removed queue stays visible under its name.
export function opcionesImpresora(instaladas, actual) {
  const lista = Array.isArray(instaladas) ? instaladas : [];
  return actual && !lista.includes(actual) ? [actual, ...lista] : lista;
}

// The same for a font typed elsewhere.
export const opcionesFuente = (actual) => (actual && !FUENTES.includes(actual) ? [actual, ...FUENTES] : FUENTES);

export const principalDe = (estaciones) => (Array.isArray(estaciones) ? estaciones.find((e) => e?.es_principal) ?? null : null);
