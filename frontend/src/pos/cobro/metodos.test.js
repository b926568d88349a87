import { describe, expect, it } from 'vitest';
import { clasificarMetodo, cuentasDelCanal, metodosOfrecidos, textoCuenta, textosCanal } from './metodos.js';

describe('clasificación de un método', () => {
  it.each([
    ['Efectivo Bs', false, 'OTRO'],
    ['Vale de comida', false, 'OTRO'],
    ['Cashea', false, 'OTRO'],
    ['Bono Alimentación', false, 'OTRO'],
    ['Pago Móvil BDV', true, 'PAGO_MOVIL'],
    ['Pago movil', true, 'PAGO_MOVIL'],
    // "pos" is tested before "banco".
    ['Deposito bancario', true, 'PUNTO'],
    ['Tarjeta Débito', true, 'PUNTO'],
    // The accent breaks "pos" and nothing later matches.
    ['Depósito', false, 'OTRO'],
    ['Zelle', true, 'ZELLE'],
    ['USDT Binance', true, 'BINANCE'],
    ['Transferencia Banesco', true, 'TRANSFERENCIA'],
    ['Crédito', false, 'OTRO'],
    ['', false, 'OTRO'],
  ])('"%s": banco %s, canal %s', (nombre, requiereBanco, canal) => {
    expect(clasificarMetodo(nombre, [])).toEqual({ requiereBanco, canal });
  });

  it('un método detallado del mismo nombre (recortado, en minúsculas) decide con su registro', () => {
    const detallados = [
      { nombre: '  EFECTIVO especial ', requiere_banco: true, canal: 'ZELLE' },
      { nombre: 'Zelle', requiere_banco: false, canal: '' },
    ];
    expect(clasificarMetodo('efectivo Especial', detallados)).toEqual({ requiereBanco: true, canal: 'ZELLE' });
    expect(clasificarMetodo(' zelle', detallados)).toEqual({ requiereBanco: false, canal: 'OTRO' });
  });
});

describe('cuentas y métodos de la sede', () => {
  const cuenta = (alias, extra) => ({ alias, canal: 'PAGO_MOVIL', activo: true, ...extra });
  const cuentas = [
    cuenta('sin sede', { sede_id: null }),
    cuenta('sede vacía', { sede_id: '' }),
    cuenta('de S1', { sede_id: 'S1' }),
    cuenta('de S2', { sede_id: 'S2' }),
    cuenta('inactiva', { activo: false }),
    cuenta('zelle', { canal: 'ZELLE' }),
  ];
  it.each([
    ['S1', ['sin sede', 'sede vacía', 'de S1']],
    ['sede-local', ['sin sede', 'sede vacía', 'de S1', 'de S2']],
  ])('para una línea PAGO_MOVIL en la sede %s', (sede, ofrecidas) => {
    expect(cuentasDelCanal(cuentas, 'PAGO_MOVIL', sede).map((c) => c.alias)).toEqual(ofrecidas);
  });

  it('los métodos de otra sede se ocultan salvo en "sede-local"; los que no tienen registro quedan', () => {
    const detallados = [{ nombre: 'Zelle', sede_id: 'S2' }, { nombre: 'Pago Móvil', sede_id: 'S1' }, { nombre: 'Punto', sede_id: '' }];
    const metodos = ['Efectivo USD', 'Zelle', 'Pago Móvil', 'Punto'];
    expect(metodosOfrecidos(metodos, detallados, 'S1')).toEqual(['Efectivo USD', 'Pago Móvil', 'Punto']);
    expect(metodosOfrecidos(metodos, detallados, 'sede-local')).toEqual(metodos);
  });

  it('una cuenta se lee por su alias, banco y documento, teléfono o identificador', () => {
    expect(textoCuenta({ alias: 'PM', banco: 'BDV', cedula_rif: '', telefono: '0414', correo_o_identificador: 'x' })).toBe('PM • BDV • 0414');
    expect(textoCuenta({ alias: 'Z', banco: '', correo_o_identificador: 'a@b' })).toBe('Z • a@b');
  });

  it.each([
    ['PUNTO', 'Punto de Venta', 'Terminal POS', 'Ej: Punto BNC 1', 'Ref. Voucher (Ticket)', 'Ej: 004812'],
    ['PAGO_MOVIL', 'Cuenta Pago Móvil', 'Cuenta', 'Ej: Pago Móvil Banesco', 'Nro. Referencia (Bs)', 'Ej: 894120'],
    ['ZELLE', 'Cuenta Zelle', 'Cuenta', 'Ej: Zelle Tienda', 'Ref. / Titular Zelle', 'Ej: Ref o Titular'],
    ['BINANCE', 'Cuenta Binance', 'Cuenta', 'Ej: Binance Pay ID', 'Nro. Referencia', 'Ej: Ref o Titular'],
    ['TRANSFERENCIA', 'Cuenta Bancaria', 'Cuenta', 'Ej: Banesco', 'Nro. Referencia', 'Ej: Ref o Titular'],
    ['OTRO', 'Banco / Cuenta', 'Cuenta', 'Ej: Banesco', 'Nro. Referencia', 'Ej: Ref o Titular'],
  ])('los textos del canal %s', (canal, cuentaT, elegir, ejemplo, referencia, ejemploRef) => {
    expect(textosCanal(canal)).toEqual({ cuenta: cuentaT, elegir, ejemplo, referencia, ejemploRef });
  });
});
