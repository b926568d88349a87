import { describe, expect, it } from 'vitest';
import { calcularCobro, cambioDe, montoPropina, propinaActiva, tasaDeLineas } from './importes.js';
import { agregarLinea, elegirMetodo, escribirBs, escribirUsd, nuevaLinea, quitarLinea, seguirPropina } from './lineas.js';
import { dejaDeuda, esMetodoCredito, etiquetaVenta, motivoParaNoEnviar } from './finalizar.js';

const lineas = (...usd) => usd.map((u) => ({ ...nuevaLinea('Efectivo USD', '', 1), usd: u }));

describe('lo recibido, lo que falta y el vuelto', () => {
  it.each([
    // received, total, tip → credit shown, change shown
    ['18 de 24: crédito 6.00', ['18'], 24, 0, 6, true, 0],
    ['20 de 25: crédito 5.00', ['20'], 25, 0, 5, true, 0],
    ['30 de 27.50: vuelto 2.50', ['30'], 27.5, 0, 0, false, 2.5],
    ['27.504 de 27.50: ni vuelto ni crédito', ['27.504'], 27.5, 0, 0, false, 0],
    ['27.49 de 27.50: crédito de 0.01', ['27.49'], 27.5, 0, 0.01, true, 0],
    ['27.495 de 27.50: lo recibido se redondea a 27.50, sin crédito', ['27.495'], 27.5, 0, 0, false, 0],
    ['texto inválido cuenta 0', ['abc', '10'], 10, 2, 2, true, 0],
  ])('%s', (_, usd, total, propina, credito, hayCredito, vuelto) => {
    const c = calcularCobro(lineas(...usd), total, propina);
    expect(c.credito).toBeCloseTo(credito, 9);
    expect(c.hayCredito).toBe(hayCredito);
    expect(c.vuelto).toBeCloseTo(vuelto, 9);
  });

  it('el cambio tras la venta no se redondea', () => {
    expect(cambioDe(30, 27.5, 0)).toBe(2.5);
    expect(cambioDe(27.504, 27.5, 0)).toBeCloseTo(0.004, 9);
    expect(cambioDe(20, 25, 0)).toBe(0);
  });

  it('las líneas y la venta toman 1 cuando la tasa no pasa de 0', () => {
    expect([0, -3, Number.NaN, 0.5, 40].map(tasaDeLineas)).toEqual([1, 1, 1, 0.5, 40]);
  });
});

describe('propina', () => {
  it.each([
    [40, [2, 3.2, 4.8]],
    [23.45, [1.17, 1.88, 2.81]],
  ])('sobre %s: 5 %%, 8 %% y 12 %%', (total, montos) => {
    expect([5, 8, 12].map((p) => montoPropina(total, p))).toEqual(montos);
  });

  it('un botón está activo dentro de 0.005 y nunca sin propina', () => {
    expect(propinaActiva(1.88, 1.88)).toBe(true);
    expect(propinaActiva(1.884, 1.88)).toBe(true);
    expect(propinaActiva(1.886, 1.88)).toBe(false);
    expect(propinaActiva(0, 0)).toBe(false);
  });

  it('una sola línea sigue el total más propina en dólares y en Bs; con dos, nada cambia', () => {
    const una = [{ ...nuevaLinea('Efectivo Bs', 9, 53) }];
    const [l] = seguirPropina(una, 9.72, 53);
    expect(l.usd).toBe('9.72');
    expect(l.bs).toBe('515.16');
    const dos = [nuevaLinea('', 20, 1), nuevaLinea('', 20, 1)];
    expect(seguirPropina(dos, 43.2, 1)).toBe(dos);
  });
});

describe('líneas de pago', () => {
  const cuentas = [
    { alias: 'PM 1', canal: 'PAGO_MOVIL', activo: true, sede_id: '' },
    { alias: 'PM 2', canal: 'PAGO_MOVIL', activo: true, sede_id: 'S1' },
  ];
  const contexto = { detallados: [], cuentas, sede: 'S1' };

  it('dólares y bolívares se siguen a la tasa y marcan el monto escrito a mano', () => {
    let ls = [nuevaLinea('', 10, 40)];
    expect(ls[0]).toMatchObject({ usd: '10.00', bs: '400.00', manual: false });
    ls = escribirUsd(ls, ls[0].id, '12.5', 40);
    expect(ls[0]).toMatchObject({ usd: '12.5', bs: '500.00', manual: true });
    ls = escribirBs(ls, ls[0].id, '100', 40);
    expect(ls[0]).toMatchObject({ usd: '2.50', bs: '100' });
    ls = escribirUsd(ls, ls[0].id, '', 40);
    expect(ls[0]).toMatchObject({ usd: '', bs: '' });
  });

  it('elegir un método con banco toma la primera cuenta que casa salvo que ya tenga una; sin banco las borra', () => {
    let ls = [{ ...nuevaLinea('', 10, 1), cuentaEscrita: true }];
    const id = ls[0].id;
    ls = elegirMetodo(ls, id, 'Pago Móvil', contexto);
    expect(ls[0]).toMatchObject({ cuenta: 'PM 1', cuentaEscrita: false });
    ls = elegirMetodo([{ ...ls[0], cuenta: 'PM 2' }], id, 'Pago Móvil BDV', contexto);
    expect(ls[0].cuenta).toBe('PM 2');
    ls = elegirMetodo([{ ...ls[0], referencia: '123' }], id, 'Efectivo Bs', contexto);
    expect(ls[0]).toMatchObject({ metodo: 'Efectivo Bs', cuenta: '', referencia: '' });
  });

  it('"Añadir método" trae el crédito pendiente desde 0.01; la última línea no se quita', () => {
    const ls = [nuevaLinea('Zelle', 10, 1)];
    expect(agregarLinea(ls, 6, 40)[1]).toMatchObject({ metodo: '', usd: '6.00', bs: '240.00' });
    expect(agregarLinea(ls, 0.009, 40)[1]).toMatchObject({ usd: '', bs: '' });
    expect(quitarLinea(ls, ls[0].id)).toBe(ls);
    const dos = agregarLinea(ls, 0, 1);
    expect(quitarLinea(dos, ls[0].id)).toEqual([dos[1]]);
  });
});

describe('antes de enviar', () => {
  it.each([
    ['restaurante con mesa y cliente', { mesa: '7', clienteNombre: ' Juan ' }, true, 'Mesa 7 - Juan'],
    ['restaurante con "Mesa 5" escrito', { mesa: 'Mesa 5', clienteNombre: '' }, true, 'Mesa 5'],
    ['restaurante sin nada', { mesa: '', clienteNombre: '  ' }, true, 'Orden'],
    ['restaurante sólo cliente', { mesa: '', clienteNombre: 'Ana' }, true, 'Ana'],
    ['general con mesa y cliente', { mesa: 'Barra', clienteNombre: 'Ana' }, false, 'Barra - Ana'],
    ['general sin nada', { mesa: '', clienteNombre: '' }, false, 'Venta Guardada'],
  ])('la etiqueta: %s', (_, estado, restaurante, etiqueta) => {
    expect(etiquetaVenta(estado, restaurante)).toBe(etiqueta);
  });

  it.each([
    ['Crédito', true], ['CRÉDITO', true], ['credit card', true], ['Fiado', true], ['Efectivo USD', false], ['Crèdito', false],
  ])('"%s" pasa la prueba de crédito: %s', (nombre, si) => {
    expect(esMetodoCredito(nombre)).toBe(si);
  });

  it('la deuda: crédito pendiente, o un pago en un método de crédito con monto', () => {
    expect(dejaDeuda([], true)).toBe(true);
    expect(dejaDeuda([{ tipo_pago: 'Crédito', monto: 10 }], false)).toBe(true);
    expect(dejaDeuda([{ tipo_pago: 'Crédito', monto: 0 }, { tipo_pago: 'Zelle', monto: 10 }], false)).toBe(false);
  });

  it('falta de método primero; luego la deuda sin nombre ni id', () => {
    const sinMetodo = [{ ...nuevaLinea('', 5, 1) }];
    expect(motivoParaNoEnviar(sinMetodo, { clienteNombre: '' }, true)).toBe('metodo');
    // An empty or 0 line without a method stops nothing.
    expect(motivoParaNoEnviar([{ ...nuevaLinea('', 0, 1) }, nuevaLinea('Zelle', 5, 1)], { clienteNombre: '' }, false)).toBe(null);
    const credito = [nuevaLinea('Crédito', 24, 1)];
    expect(motivoParaNoEnviar(credito, { clienteNombre: ' ', clienteId: '' }, false)).toBe('credito');
    expect(motivoParaNoEnviar(credito, { clienteNombre: 'Ana', clienteId: '' }, false)).toBe(null);
    expect(motivoParaNoEnviar(credito, { clienteNombre: '', clienteId: 'c-1' }, false)).toBe(null);
  });
});
