import { describe, expect, it } from 'vitest';
import { CARA, caraVisible, terminalConfiguradoSegun } from './caras.js';

describe('elección de cara', () => {
  it.each([
    ['sin credencial', { master_key: '', sede_id: 's1' }, true, false],
    ['credencial ausente', { sede_id: 's1' }, true, false],
    ['sede sembrada con credencial', { master_key: 'tok', sede_id: 'sede-default' }, true, false],
    ['vinculado', { master_key: 'tok', sede_id: 's1' }, false, true],
    ['sede vacía con credencial', { master_key: 'tok', sede_id: '' }, false, true],
    ['ajustes sin leer dejan lo que había', null, false, false],
    ['ajustes sin leer al arrancar', null, true, true],
  ])('%s', (_, config, actual, esperado) => {
    expect(terminalConfiguradoSegun(config, actual)).toBe(esperado);
  });

  it.each([
    [false, null, CARA.configuracion],
    [false, { id: 'u1' }, CARA.configuracion],
    [true, null, CARA.bloqueo],
    [true, { id: 'u1' }, CARA.principal],
  ])('configurado %s y cajero %o muestran %s', (terminalConfigurado, cajeroActivo, cara) => {
    expect(caraVisible({ terminalConfigurado, cajeroActivo })).toBe(cara);
  });
});
