// The rules of the station settings that decide values: which output a
// station has, what typing stores, the toasts' counted texts.
import { recortar } from '../../core/texto/texto.js';

export const PREFIJO_PANTALLA = 'pantalla:';
export const TELEFONO_BARRA = 'pantalla:Teléfono Barra (KDS)';

// The tab's screen rule: the prefix as typed, or the type.
export const esPantalla = (e) => String(e?.impresora ?? '').startsWith(PREFIJO_PANTALLA) || e?.tipo_impresora === 'pantalla';

// The printer text without a leading "pantalla:" in any letter case.
export const sinPrefijo = (texto) => {
  const t = String(texto ?? '');
  return t.toLowerCase().startsWith(PREFIJO_PANTALLA) ? t.slice(PREFIJO_PANTALLA.length) : t;
};

// "Usar Pantalla KDS": the typed screen, else the first listed, else one
// named after the station.
export function nombrePantallaKDS(estacion, pantallas, instaladas) {
  const propio = recortar(sinPrefijo(estacion.impresora));
  if (propio && !instaladas.includes(propio)) return propio;
  if (pantallas.length > 0 && pantallas[0]?.nombre) return pantallas[0].nombre;
  return `KDS ${recortar(estacion.nombre) || 'Barra'}`;
}

export const aModoPantalla = (estacion, pantallas, instaladas) => ({
  ...estacion,
  impresora: PREFIJO_PANTALLA + nombrePantallaKDS(estacion, pantallas, instaladas),
  tipo_impresora: 'pantalla',
});

export const aModoImpresora = (estacion, instaladas) => ({
  ...estacion,
  impresora: String(estacion.impresora ?? '').startsWith(PREFIJO_PANTALLA) ? instaladas[0] || '' : estacion.impresora,
  tipo_impresora: 'windows',
});

// A choice of the card's selector.
export function elegirSalida(estacion, valor) {
  if (valor.startsWith(PREFIJO_PANTALLA)) return { ...estacion, impresora: valor, tipo_impresora: 'pantalla' };
  return { ...estacion, impresora: valor, tipo_impresora: estacion.tipo_impresora === 'pantalla' ? 'windows' : estacion.tipo_impresora };
}

// The card's text field: a screen stores its name behind the prefix.
export function escribirSalida(estacion, texto) {
  if (!esPantalla(estacion)) return { ...estacion, impresora: texto };
  return { ...estacion, impresora: recortar(texto) ? PREFIJO_PANTALLA + texto : PREFIJO_PANTALLA, tipo_impresora: 'pantalla' };
}

// The new-station dialog's text field: anything not installed is a screen.
export function escribirSalidaNueva(actual, texto, instaladas) {
  if (recortar(texto) && (String(actual).startsWith(PREFIJO_PANTALLA) || !instaladas.includes(texto))) return PREFIJO_PANTALLA + texto;
  return texto;
}

// The output as the text names it: a type left at "pantalla" after the
// text became a printer's is mended by the test's pre-save.
export const saleAPantalla = (e) => String(e?.impresora ?? '').startsWith(PREFIJO_PANTALLA);

// The record saved silently before a test.
export function antesDePrueba(estacion) {
  if (saleAPantalla(estacion)) return { ...estacion, tipo_impresora: 'pantalla' };
  if (estacion.tipo_impresora === 'pantalla') return { ...estacion, tipo_impresora: 'windows' };
  return estacion;
}

export const principalDe = (estaciones) => estaciones.find((e) => e.es_principal);

// Where an overridden product ends up: its own, its category's, the principal's.
export function estacionEfectiva(estacionId, categoriaId, categorias, estaciones) {
  if (estacionId) return estacionId;
  const deCategoria = categorias.find((c) => c.id === categoriaId)?.estacion_id;
  return deCategoria || principalDe(estaciones)?.id || '';
}

export function textoHeredado(categoriaId, categorias, estaciones) {
  const deCategoria = categorias.find((c) => c.id === categoriaId)?.estacion_id;
  const nombre = estaciones.find((e) => e.id === deCategoria)?.nombre || principalDe(estaciones)?.nombre || 'General';
  return `Heredar de categoría (${nombre})`;
}

export function textoPantallasDetectadas(n) {
  if (n === 0) return 'No se detectaron pantallas adicionales abiertas en este momento';
  return n === 1 ? '1 pantalla digital detectada' : `${n} pantallas digitales detectadas`;
}

export const textoCategorias = (n) => `${n} ${n === 1 ? 'categoría' : 'categorías'}`;

// A category chip moved to (or off) a station, in every list at once.
export function moverCategoria(estaciones, categorias, categoriaId, estacionId) {
  return {
    estaciones: estaciones.map((e) => {
      const sin = (e.categorias_ids || []).filter((id) => id !== categoriaId);
      return { ...e, categorias_ids: e.id === estacionId ? [...sin, categoriaId] : sin };
    }),
    categorias: categorias.map((c) => (c.id === categoriaId ? { ...c, estacion_id: estacionId } : c)),
  };
}
