import { describe, expect, it } from 'vitest';
import { aConfig, desdeConfig, ESTADO_INICIAL, opcionesImpresora, principalDe } from './estadoImpresoras.js';

const guardada = {
  impresora_recibo: 'Caja', impresora_cocina: 'Cocina', impresora_credito: '',
  tipo_impresora_recibo: 'windows', papel_recibo: '80mm', copias_recibo: 2, copias_cocina: 3,
  margen_recibo: '{"arriba":1,"abajo":2,"izquierda":3,"derecha":4}', cabecera_recibo: 'Hola', pie_recibo: 'Chao',
  nombre_empresa: 'Guardada', recibo_logo: true, logo_full_width: false, recibo_nombre: false, recibo_barras: true,
  recibo_moneda: 'usd', recibo_propina: false, fuente_recibo: 'Arial', tamano_fuente_recibo: 120, tamano_fuente_cocina: 90,
};
const DEFECTO_MARGEN = '{"arriba":0,"abajo":10,"izquierda":0,"derecha":10}';

describe('ajustes de impresora ↔ estado de la pantalla', () => {
  // [caso, cambio en lo guardado, lo que muestra la pantalla, lo que vuelve a guardar]
  it.each([
    ['papel A4', { papel_recibo: 'A4' }, { papel: 'A4' }, { papel_recibo: 'A4' }],
    ['papel Carta', { papel_recibo: 'Carta' }, { papel: 'Carta' }, { papel_recibo: 'Carta' }],
    ['papel 58mm', { papel_recibo: '58mm' }, { papel: '58 mm' }, { papel_recibo: '58mm' }],
    ['papel desconocido', { papel_recibo: '76mm' }, { papel: '80 mm' }, { papel_recibo: '80mm' }],
    ['margen que no es JSON', { margen_recibo: 'izq=3' }, { margenes: { arriba: 0, abajo: 10, izquierda: 0, derecha: 10 } }, { margen_recibo: DEFECTO_MARGEN }],
    ['margen JSON que no es un objeto', { margen_recibo: '[1,2]' }, { margenes: { arriba: 0, abajo: 10, izquierda: 0, derecha: 10 } }, { margen_recibo: DEFECTO_MARGEN }],
    ['margen parcial o negativo', { margen_recibo: '{"izquierda":5,"derecha":-2}' }, { margenes: { arriba: 0, abajo: 10, izquierda: 5, derecha: 10 } }, { margen_recibo: '{"arriba":0,"abajo":10,"izquierda":5,"derecha":10}' }],
    ['tamaños 0', { tamano_fuente_recibo: 0, tamano_fuente_cocina: 0 }, { tamanoRecibo: 100, tamanoCocina: 100 }, { tamano_fuente_recibo: 100, tamano_fuente_cocina: 100 }],
    ['copias 0', { copias_recibo: 0, copias_cocina: 0 }, { copiasRecibo: 1, copiasCocina: 1 }, { copias_recibo: 1, copias_cocina: 1 }],
    ['moneda y fuente vacías', { recibo_moneda: '', fuente_recibo: '' }, { moneda: 'ambos', fuente: 'Courier New' }, { recibo_moneda: 'ambos', fuente_recibo: 'Courier New' }],
    ['tipo escpos', { tipo_impresora_recibo: 'escpos' }, { tipo: 'ESC/POS (Red/Serial)' }, { tipo_impresora_recibo: 'escpos' }],
    ['tipo vacío', { tipo_impresora_recibo: '' }, { tipo: 'Impresora de Windows' }, { tipo_impresora_recibo: 'windows' }],
  ])('%s', (_, cambio, muestra, guarda) => {
    const estado = desdeConfig({ ...guardada, ...cambio });
    expect(estado).toMatchObject(muestra);
    expect(aConfig(estado)).toMatchObject(guarda);
  });

  it('lo guardado vuelve tal cual, con sus 20 claves y el nombre de la empresa vacío', () => {
    const r = aConfig(desdeConfig(guardada));
    expect(Object.keys(r)).toEqual(Object.keys(guardada));
    expect(r).toEqual({ ...guardada, nombre_empresa: '' });
  });

  it('sin ajustes leídos queda el estado de antes de cargar', () => {
    expect(desdeConfig(null)).toEqual(ESTADO_INICIAL);
    expect(desdeConfig({})).toMatchObject({ cabecera: 'MUCHAS GRACIAS POR SU COMPRA', nombre: true, propina: true, logo: false, copiasRecibo: 1 });
  });
});

describe('listas', () => {
  it.each([
    [['A', 'B'], '', ['A', 'B']],
    [['A', 'B'], 'B', ['A', 'B']],
    [['A', 'B'], 'Retirada', ['Retirada', 'A', 'B']],
    [null, 'Retirada', ['Retirada']],
  ])('instaladas %j con %j elegida ofrece %j', (instaladas, actual, esperado) => {
    expect(opcionesImpresora(instaladas, actual)).toEqual(esperado);
  });

  it('la estación principal es la marcada, si la hay', () => {
    expect(principalDe([{ id: 'a' }, { id: 'b', es_principal: true }])?.id).toBe('b');
    expect(principalDe([{ id: 'a' }])).toBeNull();
    expect(principalDe(null)).toBeNull();
  });
});
