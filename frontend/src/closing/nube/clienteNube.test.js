import { describe, expect, it } from 'vitest';
import { datosClienteNube, esTokenSesion } from './clienteNube.js';

describe('datosClienteNube', () => {
  it.each([
    ['sin dirección no hay cliente', { supabase_url: ' ', supabase_key: 'k', master_key: 'a.b.c' }, null],
    ['la clave publicable y el token de sesión', { supabase_url: 'http://n', supabase_key: 'k', master_key: 'a.b.c' }, { url: 'http://n', clave: 'k', token: 'a.b.c' }],
    ['sin clave, el token la reemplaza', { supabase_url: 'http://n', supabase_key: '', master_key: 'a.b.c' }, { url: 'http://n', clave: 'a.b.c', token: 'a.b.c' }],
    ['un token que no es JWT no va como portador', { supabase_url: 'http://n', supabase_key: 'k', master_key: 'nl-acceso-1f' }, { url: 'http://n', clave: 'k', token: '' }],
    ['sin ajustes', null, null],
  ])('%s', (_, ajustes, esperado) => {
    expect(datosClienteNube(ajustes)).toEqual(esperado);
  });

  it.each([['a.b.c', true], ['nl-acceso-ab.cd.ef', true], ['a.b', false], ['a..c', false], ['a.b.c.d', false], [' a.b.c', false], [null, false]])(
    'esTokenSesion(%j) = %j', (t, r) => { expect(esTokenSesion(t)).toBe(r); },
  );
});
