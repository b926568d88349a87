// The cart's own actions, as pure functions of the counter's state: each
// takes the state and returns the next one.
import { recortar } from '../../core/texto/texto.js';
import { repreciarLinea } from '../precios/repreciarLinea.js';
import { estadoInicial } from './estadoInicial.js';

export function nuevoIdLinea() {
  if (typeof globalThis.crypto?.randomUUID === 'function') return globalThis.crypto.randomUUID();
  return `item-${Date.now()}-${Math.random().toString(36).slice(2, 7)}`;
}

export const cantidadDada = (c) => Math.max(0.001, Number(c) || 1);

export function esPromo2x1(nombre) {
  const n = String(nombre ?? '').toLowerCase();
  return n.includes('cócteles 2x1') || n.includes('cocteles 2x1') || (n.includes('promo') && n.includes('2x1'));
}

// The product's preparation notes as a list of texts: a list, JSON text (a
// list or one text), or text split at commas.
export function notasDe(producto) {
  const crudo = producto?.notas_preparacion;
  const limpiar = (xs) => xs.map(recortar).filter((t) => t !== '');
  if (Array.isArray(crudo)) return limpiar(crudo);
  if (typeof crudo !== 'string' || recortar(crudo) === '') return [];
  try {
    const leido = JSON.parse(crudo);
    if (Array.isArray(leido)) return limpiar(leido);
    if (typeof leido === 'string') return limpiar([leido]);
  } catch { /* plain text */ }
  return limpiar(crudo.split(','));
}

const grupoDe = (p) => recortar(p?.grupo_similar).toLowerCase();

export function similaresDe(catalogo, producto) {
  const grupo = grupoDe(producto);
  if (!grupo) return [];
  return catalogo.filter((p) => p.producto_id !== producto.producto_id && grupoDe(p) === grupo);
}

// Adds `cantidad` of the product: an unsent line of it grows, else a new
// line. The 2x1 promotions are not added here (their dialog is).
export function agregarProducto(estado, producto, cantidad, id = nuevoIdLinea()) {
  const q = cantidadDada(cantidad);
  const existente = estado.carrito.find((l) => l.producto_id === producto.producto_id && !l.impreso_cocina && !l.es_promo);
  if (existente) {
    return {
      ...estado,
      carrito: estado.carrito.map((l) => (l === existente ? repreciarLinea(l, estado, { cantidad: (Number(l.cantidad) || 0) + q }) : l)),
    };
  }
  const notas = notasDe(producto);
  const linea = {
    id,
    producto_id: producto.producto_id,
    nombre: producto.nombre,
    precio_unitario: Number(producto.precio_venta) || 0,
    cantidad: q,
    precio_modificable: Boolean(producto.precio_modificable),
    impreso_cocina: false,
    ronda: 0,
    notas,
    comentario: notas.join('\n'),
    grupo_similar: producto.grupo_similar ?? '',
    codigo_barras: producto.codigo_barras ?? '',
    es_promo: false,
    precio_custom: null,
  };
  return { ...estado, carrito: [...estado.carrito, repreciarLinea(linea, { ...estado, catalogo: [producto] })] };
}

// The 2x1 dialog's confirmed line.
export function agregarPromocion(estado, { producto_id, nombre, precio_unitario, notas_preparacion = [], comentario = '' }, id = nuevoIdLinea()) {
  const notas = notas_preparacion;
  const linea = {
    id, producto_id, nombre, precio_unitario, cantidad: 1, notas, comentario, precio_modificable: false,
    impreso_cocina: false, ronda: 0, es_promo: true, grupo_similar: '', precio_custom: null,
  };
  return { ...estado, carrito: [...estado.carrito, linea] };
}

const esDeClave = (l, clave) => (l.id ? l.id === clave : l.producto_id === clave);

function lineaDeClave(carrito, clave) {
  return carrito.find((l) => esDeClave(l, clave)) ?? carrito.find((l) => l.producto_id === clave && !l.impreso_cocina);
}

// "+" or "−" on a line. A sent line never changes; "−" never raises a line
// that is already at 1 or less (a weighed 0.75 kg stays 0.75).
export function cambiarCantidad(estado, clave, paso) {
  const linea = lineaDeClave(estado.carrito, clave);
  if (!linea || linea.impreso_cocina) return estado;
  const actual = Number(linea.cantidad) || 0;
  if (paso < 0 && actual <= 1) return estado;
  const cantidad = Math.max(1, actual + paso);
  return { ...estado, carrito: estado.carrito.map((l) => (l === linea ? repreciarLinea(l, estado, { cantidad }) : l)) };
}

export function fijarCantidad(estado, productoId, valor) {
  const cantidad = Math.max(0.001, Number(valor) || 0);
  return {
    ...estado,
    carrito: estado.carrito.map((l) => (l.producto_id === productoId && !l.impreso_cocina ? repreciarLinea(l, estado, { cantidad }) : l)),
  };
}

// Removes an unsent line (a sent one is cancelled through the kitchen).
export function quitarLinea(estado, clave) {
  const linea = lineaDeClave(estado.carrito, clave);
  if (!linea || linea.impreso_cocina) return estado;
  return { ...estado, carrito: estado.carrito.filter((l) => l !== linea) };
}

// A line (sent or not) loses the cancelled quantity, or leaves the cart.
export function cancelarCantidad(estado, clave, cantidad) {
  const linea = lineaDeClave(estado.carrito, clave);
  if (!linea) return estado;
  const resto = (Number(linea.cantidad) || 0) - cantidad;
  if (resto <= 0) return { ...estado, carrito: estado.carrito.filter((l) => l !== linea) };
  return { ...estado, carrito: estado.carrito.map((l) => (l === linea ? { ...l, cantidad: resto } : l)) };
}

// The line swapped for a similar product; it is not repriced.
export function reemplazarPorSimilar(estado, clave, producto) {
  const vieja = lineaDeClave(estado.carrito, clave);
  if (!vieja) return { estado, mensaje: '' };
  const mensaje = `Cambiado "${vieja.nombre}" por "${producto.nombre}"`;
  const destino = estado.carrito.find((l) => l !== vieja && l.producto_id === producto.producto_id);
  if (destino) {
    const carrito = estado.carrito
      .filter((l) => l !== vieja)
      .map((l) => (l === destino ? { ...l, cantidad: (Number(l.cantidad) || 0) + (Number(vieja.cantidad) || 0), impreso_cocina: false } : l));
    return { estado: { ...estado, carrito }, mensaje };
  }
  const notas = notasDe(producto);
  const nueva = {
    ...vieja,
    producto_id: producto.producto_id,
    nombre: producto.nombre,
    precio_unitario: Number(producto.precio_venta) || 0,
    precio_modificable: Boolean(producto.precio_modificable),
    grupo_similar: producto.grupo_similar ?? '',
    impreso_cocina: false,
    notas: notas.length ? notas : vieja.notas,
    comentario: vieja.comentario || notas.join('\n'),
  };
  return { estado: { ...estado, carrito: estado.carrito.map((l) => (l === vieja ? nueva : l)) }, mensaje };
}

// A fresh sale: the sale's own fields back to their start; the catalogue,
// lists, settings and loads stay.
const CAMPOS_VENTA = [
  'propina', 'descuentoGeneral', 'carrito', 'ordenId', 'clienteId', 'clienteNombre', 'clienteDocumento', 'clienteTelefono',
  'listaClienteId', 'listaGlobalId', 'meseroId', 'mesero', 'meseroLibre', 'mesa', 'ocupado', 'modoEdicion', 'respaldoCliente', 'pagos', 'busqueda', 'categoria', 'resaltado',
];

export function nuevaVenta(estado) {
  const inicial = estadoInicial();
  return { ...estado, ...Object.fromEntries(CAMPOS_VENTA.map((k) => [k, inicial[k]])) };
}
