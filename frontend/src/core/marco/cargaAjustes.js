// What the frame takes from the settings until the sale counter's full load
// lands: rate, zoom, grid columns, interface mode and theme. The interface
// mode is cached and the theme applied on the way.
import { aplicarTema } from '../temas/temas.js';
import { guardarDiseno } from '../temas/diseno.js';

export function ajustesDelMarco(c) {
  const cambios = { tasaOficial: Number(c.tasa_bcv_nube) || 1, puntosAjuste: Number(c.puntos_ajuste) || 0 };
  if (c.zoom) cambios.zoom = Number(c.zoom);
  if (c.columnas_cuadricula) cambios.columnas = Number(c.columnas_cuadricula);
  if (c.diseno) {
    cambios.diseno = c.diseno;
    guardarDiseno(c.diseno);
  }
  if (c.esquema_colores) {
    cambios.tema = c.esquema_colores;
    aplicarTema(c.esquema_colores);
  }
  return cambios;
}

// `leer` gives the settings row; a failure is only logged.
export async function cargarAjustesMarco(leer, aplicar) {
  try {
    const c = await leer();
    if (c) aplicar(ajustesDelMarco(c));
  } catch (e) {
    console.error('Error al cargar config/catalogo inicial:', e);
  }
}
