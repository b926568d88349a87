// What the frame takes from the settings row that the sale counter's full
// load reads: zoom, grid columns, interface mode and theme. The interface
// mode is cached and the theme applied on the way.
import { aplicarTema } from '../temas/temas.js';
import { guardarDiseno } from '../temas/diseno.js';

export function ajustesDelMarco(c) {
  const cambios = {};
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
