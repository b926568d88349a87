import { describe, expect, it } from 'vitest';
import { coctelesOfrecidos, esCoctelOfrecido, lineaPromo, precioPromo } from './cocteles.js';

const p = (producto_id, nombre, precio_venta) => ({ producto_id, nombre, precio_venta });

describe('cócteles ofrecidos en el 2x1', () => {
  it.each([
    ['Piña Colada', true],
    ['PINA COLADA', true],
    ['piña colada', true],
    ['  Daiquirí de Fresa ', true],
    ['Mojito Cubano Grande', false],
    ['Promo Mojito', false],
    ['Cuba Libre Lata', false],
    ['Cerveza', false],
  ])('%j → %s', (nombre, ofrecido) => {
    expect(esCoctelOfrecido({ nombre })).toBe(ofrecido);
  });

  it('la búsqueda estrecha por el nombre plegado', () => {
    const catalogo = [p('a', 'Piña Colada', 5), p('b', 'Mojito Cubano', 6), p('c', 'Hamburguesa', 7)];
    expect(coctelesOfrecidos(catalogo, '').map((x) => x.producto_id)).toEqual(['a', 'b']);
    expect(coctelesOfrecidos(catalogo, 'PINA').map((x) => x.producto_id)).toEqual(['a']);
  });
});

describe('precio y línea de la promoción', () => {
  const daiquiri = p('d', 'Daiquiri', 6.5);
  const margarita = p('m', 'Margarita Blue', 8);
  const michelada = p('mi', 'Michelada', 5);
  const promo = (precio) => p('promo', 'Promo Cócteles 2x1', precio);

  it.each([
    ['dos distintos, en el orden elegido', [[daiquiri, 1], [margarita, 1]], [promo(3)], 8, 6.5, 'Promo Cócteles 2x1 (1x Daiquiri + 1x Margarita Blue)'],
    ['el mismo dos veces', [[michelada, 2]], [promo(3)], 5, 5, 'Promo Cócteles 2x1 (2x Michelada)'],
    ['a 0 con la promoción a 3.5', [[p('x', 'Grinch', 0), 1], [p('y', 'Sangria', 0), 1]], [promo(3.5)], 3.5, 0, 'Promo Cócteles 2x1 (1x Grinch + 1x Sangria)'],
    ['a 0 con la promoción también a 0', [[p('x', 'Grinch', 0), 2]], [promo(0)], 4, 0, 'Promo Cócteles 2x1 (2x Grinch)'],
  ])('%s', (_, elegidos, catalogo, precio, ahorro, nombre) => {
    expect(precioPromo(elegidos).ahorro).toBe(ahorro);
    const linea = lineaPromo(elegidos, catalogo);
    expect(linea).toMatchObject({ producto_id: 'promo', precio_unitario: precio, nombre });
    expect(linea.comentario).toBe(linea.notas_preparacion.join('\n'));
    expect(linea.notas_preparacion).toHaveLength(elegidos.length);
  });

  it('sin producto de promoción el id es "promo-2x1-" y la hora', () => {
    const linea = lineaPromo([[daiquiri, 2]], [daiquiri, p('z', 'Promo Hamburguesa', 9)], 1765000000000);
    expect(linea.producto_id).toBe('promo-2x1-1765000000000');
    expect(lineaPromo([[daiquiri, 2]], [p('k', 'PROMO CÓCTEL de la casa', 2)]).producto_id).toBe('k');
  });
});
