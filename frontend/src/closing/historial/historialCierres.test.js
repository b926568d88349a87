// How stored closings read, including those imported from the cloud with
// missing fields.
import { describe, expect, it } from 'vitest';
import { cajeroDe, cifrasCierre, fechaDetalle, gruposCierre, referenciaDe, textoDiferencia, tituloCierre } from './historialCierres.js';

describe('los rótulos de un cierre y sus respaldos', () => {
  it.each([
    [{ turno: 'Turno 2', id: 'cierre-1a2b3c4d5e' }, 'Cierre de Turno 2'],
    [{ turno: '  ', id: 'cierre-1a2b3c4d5e' }, 'Cierre #3C4D5E'],
    [{ id: 'cierre9f8e7d6c' }, 'Cierre #8E7D6C'],
    [{ id: 'c4a1e7d2-5b3f-4c8e-9a1d-7e2f4b6c8d01' }, 'Cierre #6C8D01'],
    [{ id: 'cierre-' }, 'Cierre de Turno'],
    [{}, 'Cierre de Turno'],
  ])('título de %j', (c, titulo) => expect(tituloCierre(c)).toBe(titulo));

  it.each([
    [{ cajero: 'Ana', usuario_nombre: 'ana.p' }, 'Ana'],
    [{ cajero: '', usuario_nombre: 'ana.p' }, 'ana.p'],
    [{}, 'General'],
  ])('cajero de %j', (c, cajero) => expect(cajeroDe(c)).toBe(cajero));

  it.each([['2026-03-07', '7/3/2026'], ['2026-12-15', '15/12/2026'], ['ayer', 'ayer'], ['', '']])(
    'la fecha %s del detalle es %s', (f, t) => expect(fechaDetalle(f)).toBe(t),
  );

  // The sign before the mark, as the count's footer writes it.
  it.each([[-2, '-$2,00'], [1088.5, '+$1.088,50'], [0, '$0,00'], [-0.004, '$0,00']])(
    'la diferencia %d se escribe %s', (d, texto) => expect(textoDiferencia(d)).toBe(texto));

  it('las cifras toman la clave corta, si no la del nombre de la nube', () => {
    expect(cifrasCierre({ total_fisico_usd: 38, total_sistema: 40, diferencia: -2, real_efectivo_usd: 38, bancos_bs: 0, real_bancos_bs: 9 }))
      .toMatchObject({ fisico: 38, sistema: 40, diferencia: -2, efectivoUsd: 38, bancosBs: 0 });
    expect(cifrasCierre({ total_fisico: 12, total_esperado_usd: 10 }).diferencia).toBe(2);
  });
});

describe('el desglose del detalle', () => {
  it('un cierre importado sin filas, con 120 en real_bancos_bs: un grupo de bancos en bolívares', () => {
    const g = gruposCierre({ transacciones: [], real_bancos_bs: 120, real_efectivo_usd: 0, tasa_cambio: 40 });
    expect(g).toHaveLength(1);
    expect(g[0]).toMatchObject({ nombre: 'PAGO MÓVIL / BANCOS BS', moneda: 'VES', total: 120 });
    expect(g[0].bancos.map((b) => [b.banco, b.total])).toEqual([['Bancos Nacionales', 120]]);
    expect(referenciaDe(g[0].filas[0])).toBe('Lote Consolidado');
  });

  it('los cuatro montos declarados, cada uno solo si pasa de 0 y en su orden', () => {
    expect(gruposCierre({ efectivo_usd: 5, efectivo_bs: 100, bancos_usd: 3, bancos_bs: 0 }).map((g) => [g.nombre, g.moneda, g.bancos[0].banco]))
      .toEqual([['ZELLE / BANCOS USD', 'USD', 'Cuentas Internacionales'], ['EFECTIVO BS', 'VES', 'Caja Gaveta'], ['EFECTIVO USD', 'USD', 'Caja Gaveta']]);
    expect(gruposCierre({})).toEqual([]);
  });

  it('agrupa por método y banco; la moneda de la primera fila, si no por el nombre', () => {
    const g = gruposCierre({
      transacciones: [
        { metodo: ' pago móvil ', banco: 'Banesco', referencia: '0045', monto: 100 },
        { metodo: 'Pago Móvil', banco: ' Banesco', referencia: '', cliente: 'Ana', monto: 50 },
        { metodo: 'Pago Móvil', banco: 'N/A', referencia: 'N/A', monto: 10 },
        { metodo: 'Zelle', banco: '', monto: 20, moneda: 'usd' },
        { metodo: 'Biopago', monto: 7 },
        { monto: 1, moneda: 'USD' },
      ],
    });
    expect(g.map((x) => [x.nombre, x.moneda, x.total, x.filas.length])).toEqual([
      ['PAGO MÓVIL', 'VES', 160, 3], ['ZELLE', 'USD', 20, 1], ['BIOPAGO', 'VES', 7, 1], ['GENERAL', 'USD', 1, 1],
    ]);
    expect(g[0].bancos.map((b) => [b.banco, b.total])).toEqual([['Banesco', 150], ['Sin banco/referencia', 10]]);
    expect(g[0].filas.map(referenciaDe)).toEqual(['0045', 'S/R', 'S/R']);
  });

  it('sin transacciones, las del desglose guardado (lista u objeto); un desglose roto no da nada', () => {
    const filas = [{ metodo: 'Zelle', monto: 4, moneda: 'USD' }];
    expect(gruposCierre({ desglose_json: JSON.stringify(filas) })[0].total).toBe(4);
    expect(gruposCierre({ transacciones: [], desglose_json: JSON.stringify({ transacciones: filas }) })[0].nombre).toBe('ZELLE');
    expect(gruposCierre({ desglose_json: '{roto' })).toEqual([]);
  });
});
