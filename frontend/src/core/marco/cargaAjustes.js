// What the frame takes from the settings until the sale counter's full load
// lands: rate, zoom, grid columns, interface mode and theme.
import { aplicarTema } from '../temas/temas.js';
import { guardarDiseno } from '../temas/diseno.js';

export async function cargarAjustesMarco(puente, aplicar) {
  if (!puente.isAvailable) return;
  try {
    const c = await puente.GetConfig();
    if (!c) return;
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
    aplicar(cambios);
  } catch (e) {
    console.error('Error al cargar config/catalogo inicial:', e);
  }
}
