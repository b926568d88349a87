// The preparation note of a product's lines, kept as one note per line of
// text. Eating in and taking away exclude each other.
import { recortar } from '../../core/texto/texto.js';
import { notasDe } from '../venta/carrito.js';

export const COMER_AQUI = 'Comer aquí';
export const PARA_LLEVAR = 'Para llevar';
const OPUESTA = { [COMER_AQUI]: PARA_LLEVAR, [PARA_LLEVAR]: COMER_AQUI };

export const lineasNota = (texto) => String(texto ?? '').split('\n').map(recortar).filter((t) => t !== '');

export function alternarNota(texto, nota) {
  if (recortar(texto) === '') return nota;
  let lineas = lineasNota(texto);
  if (OPUESTA[nota]) lineas = lineas.filter((l) => l !== OPUESTA[nota]);
  lineas = lineas.includes(nota) ? lineas.filter((l) => l !== nota) : [...lineas, nota];
  return lineas.join('\n');
}

// The product's own preparation notes, without the pair.
export const notasProducto = (producto) => [...new Set(notasDe(producto).filter((n) => !OPUESTA[n]))];

// The product's own preparation notes, then the pair.
export const notasRapidas = (producto) => [...notasProducto(producto), COMER_AQUI, PARA_LLEVAR];

// Every preset not yet in the text, appended as lines of its own.
export function seleccionarTodas(texto, notas) {
  const lineas = lineasNota(texto);
  return [...lineas, ...notas.filter((n) => !lineas.includes(n))].join('\n');
}

// The text written as the comment of every cart line of the product.
export function guardarNota(estado, productoId, texto) {
  return { ...estado, carrito: estado.carrito.map((l) => (l.producto_id === productoId ? { ...l, comentario: texto } : l)) };
}
