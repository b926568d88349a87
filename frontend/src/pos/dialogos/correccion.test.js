import { describe, expect, it } from 'vitest';
import {
  ajustarUltima, lineaNueva, lineasIniciales, propinaAEnviar, propinaDelExcedente, resumenCorreccion, textoPropinaInicial,
} from './correccion.js';

const montos = (ls) => ls.map((l) => [l.tipo, l.monto]);

describe('apertura de la corrección', () => {
  it('con pagos: uno por línea, el monto en su texto llano', () => {
    const ls = lineasIniciales({ total: 20 }, [{ id: 'p1', tipo: 'Zelle', monto: 12.5 }, { tipo_pago: 'Efectivo Bs' }, { id: 'p3', monto: 3 }], ['Pago Móvil']);
    expect(ls.map((l) => [l.id, l.tipo, l.monto])).toEqual([['p1', 'Zelle', '12.5'], ['', 'Efectivo Bs', '0'], ['p3', 'Pago Móvil', '3']]);
  });
  it('sin pagos: los métodos de la venta se reparten total + propina', () => {
    expect(montos(lineasIniciales({ total: 20, propina: 2, metodos_pago: ['Zelle', 'Efectivo USD'] }, []))).toEqual([['Zelle', '11.00'], ['Efectivo USD', '11.00']]);
    expect(montos(lineasIniciales({ total: 20, propina: 0, metodos_pago: ['Zelle'] }, []))).toEqual([['Zelle', '20.00']]);
    expect(lineasIniciales({ total: 20, metodos_pago: [] }, [])).toEqual([]);
  });
  it('la propina con dos decimales', () => {
    expect(textoPropinaInicial(0)).toBe('0.00');
    expect(textoPropinaInicial(2.5)).toBe('2.50');
  });
});

describe('edición de la corrección', () => {
  const l = (tipo, monto) => ({ clave: `${tipo}${monto}`, id: '', tipo, monto });

  it('un excedente se ofrece como propina y después cuadra', () => {
    const lineas = [l('Zelle', '15'), l('Efectivo USD', '10')];
    const r = resumenCorreccion(20, '0.00', lineas);
    expect(r.diferencia).toBe(-5);
    expect(r.excedente).toBe(5);
    const propina = propinaDelExcedente(20, lineas);
    expect(propina).toBe('5.00');
    const despues = resumenCorreccion(20, propina, lineas);
    expect(despues.cuadra).toBe(true);
    expect(despues.excedente).toBe(null);
  });

  it('faltante, y la línea nueva lo cubre con el primer método no usado', () => {
    const lineas = [l('Zelle', '8')];
    expect(resumenCorreccion(20, '2', lineas).diferencia).toBe(14);
    expect(montos(lineaNueva(lineas, 20, '2', ['Zelle', 'Pago Móvil']))).toEqual([['Zelle', '8'], ['Pago Móvil', '14.00']]);
    expect(montos(lineaNueva([l('Zelle', '30')], 20, '0', []))).toEqual([['Zelle', '30'], ['Efectivo USD', '0.00']]);
  });

  it('ajustar la última línea al total o al consumo', () => {
    const lineas = [l('Zelle', '15'), l('Efectivo USD', '1')];
    expect(montos(ajustarUltima(lineas, 22))).toEqual([['Zelle', '15'], ['Efectivo USD', '7.00']]);
    expect(montos(ajustarUltima(lineas, 10))).toEqual([['Zelle', '15'], ['Efectivo USD', '0.00']]);
  });

  it('pagos que cubren el consumo con la propina cargada intacta no llevan propina', () => {
    const lineas = [l('Zelle', '20')];
    expect(propinaAEnviar({ consumo: 20, textoPropina: '3.00', lineas, propinaCargada: 3 })).toBe(0);
    // Typed by the manager: it stands.
    expect(propinaAEnviar({ consumo: 20, textoPropina: '3', lineas, propinaCargada: 3 })).toBe(3);
    expect(propinaAEnviar({ consumo: 20, textoPropina: '3.00', lineas: [l('Zelle', '23')], propinaCargada: 3 })).toBe(3);
    expect(propinaAEnviar({ consumo: 20, textoPropina: '-4', lineas, propinaCargada: 0 })).toBe(0);
  });
});
