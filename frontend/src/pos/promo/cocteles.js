// The bar's two-for-one: which catalogue products count as cocktails, what
// two chosen units cost and the one promotion line they become.

export const COCTELES = [
  'MOJITO CUBANO', 'PIÑA COLADA', 'MARGARITA BLUE', 'TEQUILA SUNRISE', 'DAIQUIRI', 'CUBA LIBRE', 'TINTO DE VERANO',
  'LAGUNA AZUL', 'BUSCANDO A NEMO', 'MICHELADA', 'SANGRIA', 'BUENA VIBRA', 'COSMOPOLITAN', 'PANTERA ROSA', 'GRINCH',
];
const EXCLUIDOS = ['PROMO', 'GRANDE', 'LATA'];
export const UNIDADES_PROMO = 2;
export const PRECIO_PROMO_DEFECTO = 4;

// Accents and case away, so "Piña Colada" and "PINA COLADA" are one drink.
export function plegarCoctel(texto) {
  return String(texto ?? '').normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().trim();
}

const NOMBRES = COCTELES.map((n) => plegarCoctel(n).toUpperCase());

export function esCoctelOfrecido(producto) {
  const n = plegarCoctel(producto?.nombre).toUpperCase();
  if (EXCLUIDOS.some((x) => n.includes(x))) return false;
  return NOMBRES.some((c) => n === c || n.includes(c));
}

export function coctelesOfrecidos(catalogo, busqueda = '') {
  const q = plegarCoctel(busqueda);
  return catalogo.filter((p) => esCoctelOfrecido(p) && (q === '' || plegarCoctel(p.nombre).includes(q)));
}

// `elegidos`: [[producto, unidades]] in the order first chosen.
export const unidadesElegidas = (elegidos) => elegidos.reduce((s, [, n]) => s + n, 0);

export function precioPromo(elegidos) {
  const precios = elegidos.flatMap(([p, n]) => Array(n).fill(Number(p.precio_venta) || 0)).sort((a, b) => b - a);
  const pagar = precios[0] ?? 0;
  const suma = precios.reduce((s, x) => s + x, 0);
  return { pagar, ahorro: Math.max(0, suma - pagar) };
}

export function productoPromo(catalogo) {
  return catalogo.find((p) => {
    const n = plegarCoctel(p.nombre);
    return n.includes('promo') && (n.includes('2x1') || n.includes('coctel'));
  }) ?? null;
}

// The line handed to the counter on confirmation.
export function lineaPromo(elegidos, catalogo, ahora = Date.now()) {
  const textos = elegidos.map(([p, n]) => `${n}x ${p.nombre}`);
  const promo = productoPromo(catalogo);
  const { pagar } = precioPromo(elegidos);
  const precioProducto = Number(promo?.precio_venta) || 0;
  let precio = PRECIO_PROMO_DEFECTO;
  if (pagar > 0) precio = pagar;
  else if (precioProducto > 0) precio = precioProducto;
  return {
    producto_id: promo ? promo.producto_id : `promo-2x1-${ahora}`,
    nombre: `Promo Cócteles 2x1 (${textos.join(' + ')})`,
    precio_unitario: precio,
    notas_preparacion: textos,
    comentario: textos.join('\n'),
  };
}
