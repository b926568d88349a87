import { describe, expect, it, vi } from 'vitest';
import { adelantarDesdeDocumento } from './adelantoDocumento.js';
import { conectarPuente, leerSecreto } from './conexion.js';

const respuesta = (cuerpo) => ({ ok: true, status: 200, text: async () => JSON.stringify(cuerpo), json: async () => cuerpo });
const LECTURAS = [['GetConfig', []], ['ObtenerListasPrecios', []]];

// A page whose document sent its asks to `delDocumento` (route → answer, or
// 'caido'); what the bridge sends later goes to `terminal`.
function pagina({ secretoDocumento = 'sec', delDocumento }) {
  const documento = vi.fn(async (ruta) => {
    const r = delDocumento[ruta];
    if (r === 'caido') throw new TypeError('Failed to fetch');
    return respuesta(r);
  });
  const win = {
    __TARVO_PUENTE__: { secreto: secretoDocumento },
    location: { hash: '' },
    fetch: documento,
    addEventListener() {},
    dispatchEvent() {},
  };
  adelantarDesdeDocumento(win, LECTURAS);
  win.__TARVO_PUENTE__ = { secreto: 'sec' };
  return { win, documento };
}

const terminal = () => vi.fn(async (ruta) => respuesta(ruta === '/api/operaciones' ? ['GetConfig', 'ObtenerListasPrecios'] : { de: 'terminal' }));
const rutas = (fn) => fn.mock.calls.map(([ruta]) => ruta);

describe('las primeras llamadas que manda el documento', () => {
  it.each([
    ['el de la ventana', { __TARVO_PUENTE__: { secreto: 'v' }, location: { hash: '#secreto=h' } }, 'v'],
    ['el del enlace', { location: { hash: '#secreto=h' } }, 'h'],
    ['el de esta pestaña', { location: { hash: '' }, sessionStorage: { getItem: (k) => (k === 'tarvo_pos_puente_secreto' ? 's' : null) } }, 's'],
    ['ninguno', { location: { hash: '' }, sessionStorage: { getItem: () => null } }, null],
    ['ninguno, sin almacén de sesión', { location: { hash: '' }, sessionStorage: { getItem: () => { throw new Error('privado'); } } }, null],
  ])('con el secreto %s', (_, win, secreto) => {
    win.fetch = vi.fn(() => new Promise(() => {}));
    adelantarDesdeDocumento(win, LECTURAS);
    // The same secret the bridge will read, or its answers would be thrown away.
    expect(leerSecreto({ history: { replaceState() {} }, ...win }) || null).toBe(secreto);
    if (!secreto) {
      expect(win.fetch).not.toHaveBeenCalled();
      expect(win.__TARVO_ADELANTO__).toBeUndefined();
      return;
    }
    expect(win.fetch.mock.calls).toEqual([
      ['/api/operaciones', { headers: { 'X-Tarvo-Secreto': secreto } }],
      ...LECTURAS.map(([op]) => [`/api/${op}`, {
        method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Tarvo-Secreto': secreto }, body: '[]',
      }]),
    ]);
  });

  it('el puente toma sus respuestas, cada una una vez, sin volver a pedirlas', async () => {
    const { win } = pagina({ delDocumento: { '/api/operaciones': ['GetConfig', 'ObtenerListasPrecios'], '/api/GetConfig': { de: 'documento' }, '/api/ObtenerListasPrecios': [] } });
    const fetchFn = terminal();
    const { App } = await conectarPuente({ win, fetchFn, adelantar: LECTURAS });
    expect(Object.keys(App)).toEqual(['GetConfig', 'ObtenerListasPrecios']);
    await expect(App.GetConfig()).resolves.toEqual({ de: 'documento' });
    await expect(App.ObtenerListasPrecios()).resolves.toEqual([]);
    expect(fetchFn).not.toHaveBeenCalled();
    await expect(App.GetConfig()).resolves.toEqual({ de: 'terminal' });
    expect(rutas(fetchFn)).toEqual(['/api/GetConfig']);
    expect(win.__TARVO_ADELANTO__).toBeUndefined();
  });

  it.each([
    ['bajo otro secreto (otra carga del terminal)', { secretoDocumento: 'viejo', delDocumento: {} }],
    ['que fallaron (el terminal detenido)', { delDocumento: { '/api/operaciones': 'caido', '/api/GetConfig': 'caido', '/api/ObtenerListasPrecios': 'caido' } }],
  ])('no sirven %s: el puente pregunta de nuevo', async (_, como) => {
    const { win } = pagina(como);
    const fetchFn = terminal();
    const { App } = await conectarPuente({ win, fetchFn, adelantar: LECTURAS, esperaMs: 1 });
    await expect(App.GetConfig()).resolves.toEqual({ de: 'terminal' });
    expect(rutas(fetchFn)).toContain('/api/operaciones');
  });
});
