// The search's suggestions: the first matches in catalogue order, after a
// leading quantity ("2x ") is taken off the text.
import { separarCantidad } from '../venta/codigos.js';
import { crearFiltro, TODOS } from '../venta/filtroCatalogo.js';

export const MAXIMO_SUGERENCIAS = 8;

// `sugerir(texto)` over one catalogue; the folded texts are the counter's.
export function crearSugeridor(catalogo) {
  const filtro = crearFiltro(catalogo);
  return (texto) => {
    const { codigo } = separarCantidad(texto);
    if (codigo === '') return [];
    return filtro.filtrar(TODOS, codigo).slice(0, MAXIMO_SUGERENCIAS);
  };
}
