import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  aplicarSondeo, cargarBorrador, claveBorrador, crearGuardadoBorrador, fusionarTransacciones, guardarAlSalir, iniciarSondeo,
  limpiarBorradores, metodosCustomDifieren,
} from './borrador.js';
import { METODOS_BASE } from './metodosArqueo.js';
import { kitArqueo as kit } from './kitArqueo.js';

const fila = (id, campos = {}) => ({ id, metodo: 'Zelle', banco: '', referencia: '', cliente: '', monto: '', moneda: 'USD', updated_at: 10, ...campos });
const vista = (filas) => filas.map((f) => [f.id, f.monto, Boolean(f._deleted)]);

describe('fusionarTransacciones', () => {
  const PAGO = { metodo: 'Pago Móvil', moneda: 'VES', monto: '730', cliente: 'Ana' };
  it.each([
    ['sin entrantes queda la base', [fila('a')], [], [['a', '', false]]],
    ['sin base quedan las entrantes', [], [fila('a', { monto: '1' })], [['a', '1', false]]],
    ['quitada allá tras una edición de aquí: quitada', [fila('a', { monto: '5' })], [fila('a', { _deleted: true, updated_at: 20 })], [['a', '', true]]],
    ['quitada aquí, editada antes allá: sigue quitada', [fila('a', { _deleted: true, updated_at: 20 })], [fila('a', { monto: '7', updated_at: 15 })], [['a', '', true]]],
    ['quitada aquí, editada después allá: vuelve', [fila('a', { _deleted: true, updated_at: 20 })], [fila('a', { monto: '7', updated_at: 30 })], [['a', '7', false]]],
    ['misma hora: la quitada gana', [fila('a', { monto: '5' })], [fila('a', { _deleted: true })], [['a', '', true]]],
    ['misma hora: una quitada no revive', [fila('a', { _deleted: true })], [fila('a', { monto: '7' })], [['a', '', true]]],
    ['misma hora entre vivas: la entrante', [fila('a', { monto: '5' })], [fila('a', { monto: '7' })], [['a', '7', false]]],
    ['más vieja entrante: nada', [fila('a', { monto: '5', updated_at: 20 })], [fila('a', { monto: '7' })], [['a', '5', false]]],
    ['mismo pago por pagoId', [fila('a', { pagoId: 'p1', monto: '5' })], [fila('b', { pagoId: 'p1', monto: '6' })], [['a', '5', false]]],
    ['mismo pago por referencia', [fila('a', { monto: '5', referencia: 'REF-9 ' })], [fila('b', { monto: '5', referencia: 'ref-9' })], [['a', '5', false]]],
    ['referencia distinta: otro pago', [fila('a', { monto: '5', referencia: '111' })], [fila('b', { monto: '5', referencia: '222' })], [['a', '5', false], ['b', '5', false]]],
    ['monto distinto en texto: otro pago', [fila('a', { monto: '5', referencia: '111' })], [fila('b', { monto: '5.00', referencia: '111' })], [['a', '5', false], ['b', '5.00', false]]],
    ['relleno y ventaCliente a 0.004', [fila('a', { ...PAGO, referencia: 'N/A', ventaCliente: 20, facturaId: 'f1' })],
      [fila('b', { ...PAGO, referencia: 'AUTO-VALIDADO', ventaCliente: 20.004, facturaId: 'f1' })], [['a', '730', false]]],
    ['relleno y ventaCliente a 0.01: otro pago', [fila('a', { ...PAGO, ventaCliente: 20, facturaId: 'f1' })],
      [fila('b', { ...PAGO, ventaCliente: 20.01, facturaId: 'f1' })], [['a', '730', false], ['b', '730', false]]],
    ['mismo documento', [fila('a', { ...PAGO, numeroDocumento: 'F-1' })], [fila('b', { ...PAGO, numeroDocumento: 'F-1', cliente: 'Eva' })], [['a', '730', false]]],
    ['mismo nombre', [fila('a', PAGO)], [fila('b', { ...PAGO, cliente: ' ANA' })], [['a', '730', false]]],
    ['otro método: otro pago', [fila('a', PAGO)], [fila('b', { ...PAGO, metodo: 'Biopago' })], [['a', '730', false], ['b', '730', false]]],
    ['un id nuevo ya quitado se ignora', [fila('a')], [fila('b', { _deleted: true })], [['a', '', false]]],
  ])('%s', (_, base, entrante, esperado) => {
    expect(vista(fusionarTransacciones(base, entrante))).toEqual(esperado);
  });

  it('la fila en foco no se toca, y sin cambios vuelve la misma base', () => {
    const base = [fila('a', { monto: '5' }), fila('b')];
    expect(fusionarTransacciones(base, [fila('a', { monto: '9', updated_at: 99 })], { enFoco: 'a' })).toBe(base);
    expect(fusionarTransacciones(base, [fila('b')])).toBe(base);
  });
});

// --- The stores, faked.

function almacenFalso(inicial = {}) {
  const datos = new Map(Object.entries(inicial));
  return {
    datos,
    getItem: (k) => (datos.has(k) ? datos.get(k) : null),
    setItem: vi.fn((k, v) => datos.set(k, v)),
    removeItem: vi.fn((k) => datos.delete(k)),
  };
}

function nubeFalsa(filaNube = null) {
  const llamadas = [];
  const cliente = {
    llamadas,
    from(tabla) {
      const q = { tabla, filtros: [] };
      const cadena = {
        select: (columnas) => Object.assign(q, { op: 'select', columnas }) && cadena,
        eq: (k, v) => q.filtros.push([k, v]) && cadena,
        limit: () => {
          llamadas.push(q);
          return Promise.resolve({ data: filaNube ? [filaNube] : [], error: null });
        },
        upsert: (valor, opciones) => {
          llamadas.push(Object.assign(q, { op: 'upsert', valor, opciones }));
          return Promise.resolve({ error: null });
        },
        delete: () => llamadas.push(Object.assign(q, { op: 'delete' })) && cadena,
      };
      return cadena;
    },
  };
  return cliente;
}

const HOY = '2026-12-16';
const borrador = (transacciones, updated_at, campos = {}) => ({ transacciones, metodos_custom: [], fecha_cierre: HOY, updated_at, ...campos });
const CUSTOM = { id: 'Vale', color: 'text-sky-400', defaultMoneda: 'USD', isCustom: true, iconKey: 'GripHorizontal', modoArqueo: 'individual' };

const dependencias = ({ almacen = almacenFalso(), base = '', cliente = null, sedeAjustes = 'S1' } = {}) => ({
  sede: 'S1',
  fecha: HOY,
  almacen,
  llamar: vi.fn(async (op) => (op === 'ObtenerDraftCierreSQLite' ? base : undefined)),
  obtenerCliente: () => cliente,
  leerAjustes: async () => ({ sede_id: sedeAjustes }),
  enLinea: () => true,
  construirMetodos: (custom) => [...METODOS_BASE, ...custom],
  autovalidados: ['Cashea', 'Crédito'],
  tasa: 36.5,
  kit,
});

describe('cargar el borrador', () => {
  it('navegador y base de datos a la misma hora: gana la base de datos', async () => {
    const t = '2026-12-16T10:00:00.000Z';
    const almacen = almacenFalso({ [claveBorrador('S1')]: JSON.stringify(borrador([fila('a', { monto: '1' })], t)) });
    const r = await cargarBorrador(dependencias({ almacen, base: JSON.stringify(borrador([fila('b', { monto: '2' })], t)) }));
    expect(r.aplicado).toBe(true);
    expect(r.filas.filter((f) => f.metodo === 'Zelle').map((f) => f.id)).toEqual(['b']);
    expect(r.guardarYa).toBe(true);
  });

  it('los borradores locales de ayer se borran; la fila de ayer en la nube se ignora sin borrarla', async () => {
    const ayer = { fecha_cierre: '2026-12-15' };
    const almacen = almacenFalso({ [claveBorrador('S1')]: JSON.stringify(borrador([fila('a')], 'x', ayer)) });
    const cliente = nubeFalsa(borrador([fila('n')], '2026-12-15T10:00:00.000Z', ayer));
    const d = dependencias({ almacen, base: JSON.stringify(borrador([fila('b')], 'x', ayer)), cliente });
    const r = await cargarBorrador(d);
    await Promise.resolve();
    expect(r).toMatchObject({ aplicado: false, filas: [] });
    expect(almacen.removeItem).toHaveBeenCalledWith(claveBorrador('S1'));
    expect(d.llamar).toHaveBeenCalledWith('LimpiarDraftCierreSQLite', 'S1');
    expect(cliente.llamadas.map((q) => q.op)).toEqual(['select']);
  });

  it('con la nube: su fila como base, la local encima; más nueva la local, se guarda enseguida', async () => {
    const cliente = nubeFalsa(borrador([fila('a', { monto: '1', updated_at: 50 }), fila('n')], '2026-12-16T09:00:00.000Z', { metodos_custom: [CUSTOM] }));
    const base = JSON.stringify(borrador([fila('a', { monto: '2', updated_at: 40 }), fila('l')], '2026-12-16T10:00:00.000Z'));
    const r = await cargarBorrador(dependencias({ base, cliente }));
    expect(vista(r.filas.filter((f) => f.metodo === 'Zelle'))).toEqual([['a', '1', false], ['n', '', false], ['l', '', false]]);
    expect(r.metodos.map((m) => m.id)).toContain('Vale');
    expect(r.guardarYa).toBe(true);
  });

  it('filas de un método autovalidado sin monto se llenan desde su venta', async () => {
    const base = JSON.stringify(borrador([fila('c', { metodo: 'Crédito', ventaCliente: 15, banco: 'N/A' })], 'x'));
    const r = await cargarBorrador(dependencias({ base }));
    expect(r.filas.find((f) => f.id === 'c')).toMatchObject({ monto: '15.00', banco: 'Cuenta por Cobrar', referencia: 'CRÉDITO' });
  });

  it.each([
    ['la sede "local"', { sede: 'local' }],
    ['un texto que no es JSON', { base: '{roto' }],
  ])('nada que cargar: %s', async (_, cambios) => {
    const d = { ...dependencias({ base: cambios.base ?? '' }), ...(cambios.sede ? { sede: cambios.sede } : {}) };
    expect(await cargarBorrador(d)).toMatchObject({ aplicado: false, filas: [], hayBorrador: false });
  });
});

describe('guardar, sondear y limpiar', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const guardado = (d, ahora = () => Date.parse('2026-12-16T11:00:00.000Z')) => crearGuardadoBorrador({ ...d, fecha: () => HOY, ahora });

  it('una ráfaga de tecleo guarda en el navegador y en SQLite cada vez, y en la nube una vez tras 400 ms', async () => {
    const cliente = nubeFalsa(borrador([fila('n', { metodo: 'Pago Móvil', moneda: 'VES' })], 'x', { metodos_custom: [CUSTOM] }));
    const d = dependencias({ cliente });
    const g = guardado(d);
    for (const monto of ['1', '12', '123']) g.guardar('S1', [fila('a', { monto })], METODOS_BASE);
    await vi.advanceTimersByTimeAsync(399);
    expect(cliente.llamadas).toEqual([]);
    expect(JSON.parse(d.almacen.datos.get(claveBorrador('S1'))).transacciones[0].monto).toBe('123');
    expect(d.llamar.mock.calls.filter(([op]) => op === 'GuardarDraftCierreSQLite')).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1);
    const upserts = cliente.llamadas.filter((q) => q.op === 'upsert');
    expect(upserts).toHaveLength(1);
    expect(upserts[0].opciones).toEqual({ onConflict: 'sede_id' });
    expect(upserts[0].valor).toMatchObject({ sede_id: 'S1', fecha_cierre: HOY, updated_at: '2026-12-16T11:00:00.000Z' });
    // The cloud's rows stay, ours are added, and so is the custom method we lack.
    expect(upserts[0].valor.transacciones.map((f) => [f.id, f.monto])).toEqual([['n', ''], ['a', '123']]);
    expect(upserts[0].valor.metodos_custom.map((m) => m.id)).toEqual(['Vale']);
  });

  it('cada guardado escribe el documento entero, y una fila que no cambió no se vuelve a codificar', async () => {
    const d = dependencias({ cliente: nubeFalsa() });
    const g = guardado(d);
    let lecturas = 0;
    const quieta = fila('q', { referencia: 'R-1', cliente: 'Ana "la de siempre"', ventaCliente: 12.5 });
    Object.defineProperty(quieta, 'monto', { enumerable: true, get: () => { lecturas += 1; return '7'; } });
    const enviados = () => d.llamar.mock.calls.filter(([op]) => op === 'GuardarDraftCierreSQLite').map(([, , json]) => json);
    let filas = [quieta, fila('a', { monto: '' })];
    for (const monto of ['1', '12', '12.5']) {
      filas = [filas[0], { ...filas[1], monto, updated_at: 11 }];
      const doc = g.guardar('S1', filas, [...METODOS_BASE, CUSTOM]);
      await Promise.resolve();
      const esperado = JSON.stringify(doc);
      expect(d.almacen.datos.get(claveBorrador('S1'))).toBe(esperado);
      expect(enviados().at(-1)).toBe(esperado);
    }
    // Once to encode it, once more for the comparisons above.
    expect(lecturas).toBe(1 + 3);
  });

  it('la sede "local" no guarda nada', async () => {
    const cliente = nubeFalsa();
    const d = dependencias({ cliente });
    expect(guardado(d).guardar('local', [fila('a')], METODOS_BASE, { inmediato: true })).toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect([d.almacen.setItem.mock.calls.length, d.llamar.mock.calls.length, cliente.llamadas.length]).toEqual([0, 0, 0]);
  });

  it('al ocultarse la página sale enseguida lo pendiente; limpiar lo cancela y borra en los tres sitios', async () => {
    const cliente = nubeFalsa();
    const d = dependencias({ cliente });
    const g = guardado(d);
    g.guardar('S1', [fila('a')], METODOS_BASE);
    const soltar = guardarAlSalir(() => g.enviarPendiente());
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(cliente.llamadas.filter((q) => q.op === 'upsert')).toHaveLength(1);
    soltar();
    delete document.visibilityState;

    g.guardar('S1', [fila('a', { monto: '2' })], METODOS_BASE);
    d.almacen.datos.set('tarvo_draft_cierre', '{}');
    await limpiarBorradores({ ...d, guardado: g });
    await vi.advanceTimersByTimeAsync(1000);
    expect(cliente.llamadas.filter((q) => q.op === 'upsert')).toHaveLength(1);
    expect([...d.almacen.datos.keys()]).toEqual([]);
    expect(d.llamar).toHaveBeenCalledWith('LimpiarDraftCierreSQLite', 'S1');
    expect(cliente.llamadas.at(-1)).toMatchObject({ op: 'delete', filtros: [['sede_id', 'S1']] });
  });

  it('el sondeo se salta mientras se teclea y hasta 5 s después de una edición', async () => {
    const cliente = nubeFalsa(borrador([fila('n', { monto: '4' })], 'x'));
    let ultima = 0;
    const llegadas = [];
    const entrada = document.body.appendChild(document.createElement('input'));
    const parar = iniciarSondeo({ ...dependencias({ cliente }), ultimaEdicion: () => ultima, ahora: () => Date.now() }, (x) => llegadas.push(x));
    entrada.focus();
    await vi.advanceTimersByTimeAsync(20000);
    entrada.blur();
    ultima = Date.now() + 20000 - 4000;  // 4 s before the next round
    await vi.advanceTimersByTimeAsync(20000);
    expect([llegadas.length, cliente.llamadas.length]).toEqual([0, 0]);
    ultima = Date.now() + 20000 - 5000;
    await vi.advanceTimersByTimeAsync(20000);
    expect(llegadas).toHaveLength(1);
    parar();
    entrada.remove();

    const filas = [fila('n', { monto: '4' })];
    expect(aplicarSondeo(filas, llegadas[0], null)).toBe(filas);
    expect(aplicarSondeo([fila('n', { monto: '3' })], llegadas[0], 'n')[0].monto).toBe('3');
  });

  it('los métodos propios se comparan reducidos con los de la nube', () => {
    const lista = [...METODOS_BASE, { ...CUSTOM, color: 'text-sky-400', isAutoDetected: false }, { id: 'Banco X', isCustom: true, isAutoDetected: true }];
    expect(metodosCustomDifieren(lista, [CUSTOM], kit)).toBe(false);
    expect(metodosCustomDifieren(METODOS_BASE, [CUSTOM], kit)).toBe(true);
  });
});
