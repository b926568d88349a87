import { describe, expect, it } from 'vitest';
import { CLAVE_DIVISION, divisionDesdePuntero, leerDivision } from './division.js';
import { botonesPago, tipoMetodo } from './metodosRapidos.js';
import { nombrePaleta } from './paletas.js';
import { crearSugeridor } from './sugerencias.js';

const ventanaCon = (valor) => ({ localStorage: { getItem: (k) => (k === CLAVE_DIVISION ? valor : null) } });

describe('división guardada', () => {
  it.each([['85', 60], ['24.9', 60], ['abc', 60], ['', 60], [null, 60], ['25', 25], ['80', 80], ['47.5', 47.5]])('%j empieza en %d', (guardado, inicio) => {
    expect(leerDivision(ventanaCon(guardado))).toBe(inicio);
  });

  it('sin almacenamiento empieza en 60', () => {
    expect(leerDivision({ localStorage: { getItem: () => { throw new Error('off'); } } })).toBe(60);
  });

  it.each([[100, 36], [950, 68], [555, 55.5], [400.04, 40]])('el puntero en %d de 1000 px da %d', (x, pct) => {
    expect(divisionDesdePuntero(x, 1000)).toBe(pct);
  });
});

describe('botones de pago', () => {
  it.each([
    [['Efectivo USD', 'Zelle'], ['Efectivo USD', 'Zelle', 'Crédito']],
    [['Efectivo USD', 'Crédito Casa'], ['Efectivo USD', 'Crédito Casa']],
    [['Efectivo USD', 'credito'], ['Efectivo USD', 'credito']],
    [['CRÉDITO'], ['CRÉDITO']],
    [[], ['Crédito']],
  ])('%j da %j', (metodos, nombres) => {
    const botones = botonesPago(metodos);
    expect(botones.map((b) => b.nombre)).toEqual(nombres);
    expect(botones.map((b) => b.tecla)).toEqual(nombres.map((_, i) => (i === 0 ? 'F12' : '')));
  });

  it.each([
    ['Efectivo USD', 'dolares'], ['Dolares', 'dolares'],
    ['Efectivo Bs', 'bolivares'], ['Bolivares', 'bolivares'], ['Bs', 'bolivares'], ['Pago Bs', 'otro'],
    ['Pago Movil', 'movil'], ['Pago Móvil', 'movil'], ['Dólares', 'dolares'], ['Bolívares', 'bolivares'], ['Zelle', 'zelle'],
    ['Binance', 'cripto'], ['USDT', 'cripto'], ['Crypto', 'cripto'],
    ['Punto de Venta Bs', 'tarjeta'], ['Tarjeta', 'tarjeta'], ['POS Banesco', 'tarjeta'],
    ['Cashea', 'cashea'], ['Biopago', 'biopago'], ['Crédito', 'otro'],
  ])('%s es de tipo %s', (nombre, tipo) => {
    expect(tipoMetodo(nombre)).toBe(tipo);
  });
});

describe('paletas', () => {
  it.each([['claro', 'claro'], ['light', 'claro'], ['noche', 'noche'], ['cyber', 'noche'], ['alto_contraste', 'alto_contraste'], ['oscuro', 'oscuro'], ['gris', 'oscuro'], [undefined, 'oscuro']])('%s usa %s', (tema, paleta) => {
    expect(nombrePaleta(tema)).toBe(paleta);
  });
});

describe('sugerencias', () => {
  const catalogo = Array.from({ length: 20 }, (_, i) => ({ producto_id: `p${i}`, nombre: i % 2 ? `Café ${i}` : `Té ${i}`, codigo_barras: `75${i}`, grupo_similar: i === 4 ? 'Infusión' : '' }));
  const sugerir = crearSugeridor(catalogo);

  it('las primeras 8 en el orden del catálogo, sin la cantidad delante', () => {
    expect(sugerir('2x cafe').map((p) => p.nombre)).toEqual(['Café 1', 'Café 3', 'Café 5', 'Café 7', 'Café 9', 'Café 11', 'Café 13', 'Café 15']);
    expect(sugerir('3 * TE 1').map((p) => p.nombre)).toEqual(['Té 10', 'Té 12', 'Té 14', 'Té 16', 'Té 18']);
  });

  it('busca también en el código y el grupo; un texto en blanco no sugiere', () => {
    expect(sugerir('7519').map((p) => p.producto_id)).toEqual(['p19']);
    expect(sugerir('infusion').map((p) => p.producto_id)).toEqual(['p4']);
    expect(sugerir('  ')).toEqual([]);
    expect(sugerir('2x ')).toEqual([]);
  });
});
