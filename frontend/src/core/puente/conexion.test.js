import { describe, expect, it, vi } from 'vitest';
import { conectarPuente, crearObjetoEnlazado, leerSecreto } from './conexion.js';
import { EVENTO_CONEXION, secretoRechazado, sinConexion } from './puente.js';
import { crearPuente } from './usePuenteApp.js';
import { valor } from './defectos.js';

const respuesta = (status, cuerpo) => ({
  ok: status >= 200 && status < 300,
  status,
  text: async () => (typeof cuerpo === 'string' ? cuerpo : JSON.stringify(cuerpo)),
  json: async () => cuerpo,
});

describe('conexión con el terminal', () => {
  it('llama por nombre con la lista de argumentos y el secreto; un error llega como su texto', async () => {
    const fetchFn = vi.fn()
      .mockResolvedValueOnce(respuesta(200, { ok: 1 }))
      .mockResolvedValueOnce(respuesta(500, 'Stock insuficiente'))
      .mockResolvedValueOnce(respuesta(200, ''));
    const { App } = crearObjetoEnlazado(['Sumar'], 'sec', { fetchFn, EventSourceCtor: null }).enlazado;
    await expect(App.Sumar(1, 'dos')).resolves.toEqual({ ok: 1 });
    const [url, init] = fetchFn.mock.calls[0];
    expect(url).toBe('/api/Sumar');
    expect(init.method).toBe('POST');
    expect(init.headers['X-Tarvo-Secreto']).toBe('sec');
    expect(JSON.parse(init.body)).toEqual([1, 'dos']);
    await expect(App.Sumar()).rejects.toThrow('Stock insuficiente');
    await expect(App.Sumar()).resolves.toBeNull();
  });

  it('una red caída rechaza con un texto en español', async () => {
    const fetchFn = vi.fn().mockRejectedValue(new TypeError('Failed to fetch'));
    const { App } = crearObjetoEnlazado(['X'], 's', { fetchFn, EventSourceCtor: null }).enlazado;
    await expect(App.X()).rejects.toThrow('Fallo de conexión con el terminal');
  });

  it('expone solo las operaciones que el terminal anuncia, una vez que responde', async () => {
    const fetchFn = vi.fn()
      .mockRejectedValueOnce(new TypeError('arrancando'))
      .mockResolvedValueOnce(respuesta(200, ['GetConfig']));
    const win = { __TARVO_PUENTE__: { secreto: 's' }, location: { hash: '' }, dispatchEvent: vi.fn() };
    const enlazado = await conectarPuente({ win, fetchFn, esperaMs: 1, intentos: 3 });
    expect(Object.keys(enlazado.App)).toEqual(['GetConfig']);
    expect(win.tarvo).toBe(enlazado);
    expect(win.dispatchEvent).toHaveBeenCalled();
  });

  it('sin secreto no expone nada; el secreto del enlace se quita de la dirección', () => {
    const replaceState = vi.fn();
    const guardado = {};
    const win = {
      location: { hash: '#secreto=abc', pathname: '/', search: '' },
      history: { replaceState },
      sessionStorage: { setItem: (k, v) => { guardado[k] = v; }, getItem: (k) => guardado[k] ?? null },
    };
    expect(leerSecreto(win)).toBe('abc');
    expect(replaceState).toHaveBeenCalledWith(null, '', '/');
    win.location.hash = '';
    expect(leerSecreto(win)).toBe('abc');  // a reload keeps it for this tab
    expect(leerSecreto({ location: { hash: '' }, sessionStorage: { getItem: () => null } })).toBe('');
  });
});

// A stand-in for the event stream: one per opening, with its followers.
function flujos() {
  const abiertos = [];
  class Fuente {
    constructor(url) { this.url = url; this.oyentes = {}; this.cerrado = false; abiertos.push(this); }
    addEventListener(n, fn) { (this.oyentes[n] ??= []).push(fn); }
    emitir(n, data) { for (const fn of this.oyentes[n] ?? []) fn({ data }); }
    close() { this.cerrado = true; }
  }
  return { Fuente, abiertos, ultimo: () => abiertos.at(-1) };
}

// A window with just what the bridge uses; `respuestas` answers /api/operaciones in turn.
function ventana({ inyectado = true } = {}) {
  const oyentes = {};
  const win = {
    location: { hash: '', reload: vi.fn() },
    sessionStorage: { getItem: () => 'sec', setItem() {} },
    addEventListener: (n, fn) => { (oyentes[n] ??= []).push(fn); },
    dispatchEvent: (ev) => { for (const fn of oyentes[ev.type] ?? []) fn(ev); },
    cambios: [],
  };
  if (inyectado) win.__TARVO_PUENTE__ = { secreto: 'sec' };
  win.addEventListener(EVENTO_CONEXION, (ev) => win.cambios.push(ev.detail.conectado));
  return win;
}

function terminal(...operaciones) {
  const cola = [...operaciones];
  return vi.fn(async (url) => {
    if (url !== '/api/operaciones') throw new TypeError('Failed to fetch');
    const r = cola.length > 1 ? cola.shift() : cola[0];
    if (r === 'caido') throw new TypeError('Failed to fetch');
    return r === 403 ? respuesta(403, 'Acceso denegado') : respuesta(200, r);
  });
}

describe('cuando el terminal deja de responder', () => {
  it('lo dice, falla con el texto de la conexión y, si vuelve con el mismo secreto, retoma operaciones y eventos', async () => {
    const { Fuente, abiertos, ultimo } = flujos();
    const win = ventana();
    win.EventSource = Fuente;
    const fetchFn = terminal(['GetConfig'], 'caido', 'caido', ['GetConfig', 'Nueva']);
    const enlazado = await conectarPuente({ win, fetchFn, pausaReintentoMs: 1 });
    const recibidos = [];
    enlazado.eventos.on('tasa_actualizada', (d) => recibidos.push(d));
    expect(ultimo().url).toBe('/api/eventos?secreto=sec');

    ultimo().emitir('error');
    expect(sinConexion(win)).toBe(true);
    expect(abiertos[0].cerrado).toBe(true);
    const puente = crearPuente({ GetConfig: [valor(null)], Falta: [valor('No disponible')] }, win);
    await expect(puente.GetConfig()).rejects.toThrow('Fallo de conexión con el terminal');
    await expect(puente.Falta()).rejects.toThrow('Fallo de conexión con el terminal');

    await vi.waitFor(() => expect(sinConexion(win)).toBe(false));
    expect(win.cambios).toEqual([false, true]);
    expect(Object.keys(enlazado.App)).toEqual(['GetConfig', 'Nueva']);
    expect(abiertos).toHaveLength(2);
    ultimo().emitir('tasa_actualizada', '36.5');
    expect(recibidos).toEqual([36.5]);
    expect(win.location.reload).not.toHaveBeenCalled();
  });

  it.each([
    ['la ventana, que entrega el secreto nuevo al recargar, recarga', true, 1],
    ['un navegador con el secreto del enlace no recarga', false, 0],
  ])('un terminal nuevo rechaza el secreto: %s', async (_, inyectado, recargas) => {
    const win = ventana({ inyectado });
    const fetchFn = terminal(['GetConfig'], 'caido', 403);
    const enlazado = await conectarPuente({ win, fetchFn, pausaReintentoMs: 1 });
    // A call that cannot reach it is enough to notice.
    await expect(enlazado.App.GetConfig()).rejects.toThrow('Fallo de conexión con el terminal');
    expect(sinConexion(win)).toBe(true);
    await vi.waitFor(() => expect(fetchFn.mock.calls.filter(([u]) => u === '/api/operaciones').length).toBe(3));
    await new Promise((r) => { setTimeout(r, 5); });
    expect(win.location.reload).toHaveBeenCalledTimes(recargas);
    expect(sinConexion(win)).toBe(true);
    expect(secretoRechazado(win)).toBe(!inyectado);
  });

  it.each([
    ['rechazado tras no responder, en la ventana: recarga', true, ['caido', 403], 1],
    ['rechazado tras no responder, con el secreto del enlace: no recarga', false, ['caido', 403], 0],
    ['rechazado de entrada: no recarga nunca', true, [403], 0],
  ])('al arrancar, %s', async (_, inyectado, respuestas, recargas) => {
    const win = ventana({ inyectado });
    await expect(conectarPuente({ win, fetchFn: terminal(...respuestas), esperaMs: 1 })).resolves.toBeNull();
    expect(win.location.reload).toHaveBeenCalledTimes(recargas);
    expect(secretoRechazado(win)).toBe(recargas === 0);
  });

  it('en un navegador, pegar la dirección nueva (sólo cambia el #secreto=) vuelve a cargar la página con ese secreto', async () => {
    const win = ventana({ inyectado: false });
    const guardado = { tarvo_pos_puente_secreto: 'viejo' };
    win.sessionStorage = { getItem: (k) => guardado[k] ?? null, setItem: (k, v) => { guardado[k] = v; } };
    win.location.pathname = '/';
    win.location.search = '';
    win.history = { replaceState: vi.fn() };
    await conectarPuente({ win, fetchFn: terminal(403), esperaMs: 1 });
    const cambiarA = (hash) => { win.location.hash = hash; win.dispatchEvent({ type: 'hashchange' }); };
    cambiarA('#otra=1');
    cambiarA('#secreto=viejo');
    expect(win.location.reload).not.toHaveBeenCalled();
    cambiarA('#secreto=nuevo');
    expect(guardado.tarvo_pos_puente_secreto).toBe('nuevo');
    expect(win.history.replaceState).toHaveBeenCalledWith(null, '', '/');
    expect(win.location.reload).toHaveBeenCalledTimes(1);
  });

  it('al arrancar sin terminal lo dice hasta que responde; una tecla de recarga no deja la página', async () => {
    const win = ventana();
    const fetchFn = terminal('caido', 'caido', 'caido', ['GetConfig']);
    await conectarPuente({ win, fetchFn, esperaMs: 1 });
    expect(win.cambios).toEqual([false, true]);

    const tecla = (key, ctrlKey = false) => {
      const ev = { type: 'keydown', key, ctrlKey, preventDefault: vi.fn() };
      win.dispatchEvent(ev);
      return ev.preventDefault.mock.calls.length;
    };
    expect(tecla('F5')).toBe(0);  // connected: the browser reloads as usual
    await expect(win.tarvo.App.GetConfig()).rejects.toThrow();
    expect([tecla('F5'), tecla('r', true), tecla('x', true)]).toEqual([1, 1, 0]);
  });
});

// A back end whose /api/operaciones answers only when `soltar` is called;
// every other call answers at once, by operation: {op: [status, body]}.
function terminalLento(respuestas) {
  let soltar;
  const lista = new Promise((r) => { soltar = r; });
  const fetchFn = vi.fn(async (url) => {
    if (url === '/api/operaciones') { await lista; return respuesta(200, Object.keys(respuestas)); }
    const r = respuestas[url.slice(5)];
    if (r === 'caido') throw new TypeError('Failed to fetch');
    return respuesta(...r);
  });
  const llamadas = (op) => fetchFn.mock.calls.filter(([u]) => u === `/api/${op}`).map(([, init]) => init.body);
  return { fetchFn, soltar, llamadas };
}

// A slow terminal whose price lists answer only once `soltarPrecios` is called.
function preciosRetenidos(respuestas) {
  let soltarPrecios;
  const precios = new Promise((r) => { soltarPrecios = r; });
  const t = terminalLento(respuestas);
  const lento = t.fetchFn.getMockImplementation();
  t.fetchFn.mockImplementation(async (url, init) => {
    if (url === '/api/ObtenerListasPrecios') await precios;
    return lento(url, init);
  });
  return { t, soltarPrecios };
}

describe('las lecturas de la primera pantalla', () => {
  const adelantar = [['GetConfig', []], ['ObtenerListasPrecios', []]];

  it('salen junto a la lista de operaciones y la primera llamada igual toma su respuesta', async () => {
    const t = terminalLento({ GetConfig: [200, { sede_id: 's1' }], ObtenerListasPrecios: [200, [{ id: 'l1' }]] });
    const conectando = conectarPuente({ win: ventana(), fetchFn: t.fetchFn, adelantar });
    await vi.waitFor(() => expect(t.llamadas('ObtenerListasPrecios')).toEqual(['[]']));
    expect(t.llamadas('GetConfig')).toEqual(['[]']);
    t.soltar();
    const { App } = await conectando;
    await expect(App.GetConfig()).resolves.toEqual({ sede_id: 's1' });
    await expect(App.ObtenerListasPrecios()).resolves.toEqual([{ id: 'l1' }]);
    expect(t.llamadas('GetConfig')).toHaveLength(1);
    expect(t.llamadas('ObtenerListasPrecios')).toHaveLength(1);
    // Taken once: the next read asks again.
    await App.GetConfig();
    expect(t.llamadas('GetConfig')).toHaveLength(2);
  });

  it.each([
    ['otros argumentos', (App) => App.GetConfig('otra')],
    ['otra operación antes (pudo escribir)', (App) => App.GuardarAlgo()],
  ])('no sirven tras %s: se vuelven a pedir', async (_, antes) => {
    const t = terminalLento({
      GetConfig: [200, { v: 1 }], ObtenerListasPrecios: [200, []], GuardarAlgo: [200, ''],
    });
    const conectando = conectarPuente({ win: ventana(), fetchFn: t.fetchFn, adelantar });
    t.soltar();
    const { App } = await conectando;
    await antes(App);
    await App.GetConfig();
    await App.ObtenerListasPrecios();
    expect(t.llamadas('GetConfig').filter((b) => b === '[]')).toHaveLength(2);
    expect(t.llamadas('ObtenerListasPrecios')).toHaveLength(2);
  });

  it.each([
    ['un error del terminal', [500, 'fallo pasajero']],
    ['una red caída', 'caido'],
  ])('tras %s la llamada real se hace de nuevo y no cuenta como caída', async (_, fallo) => {
    const respuestas = { GetConfig: fallo, ObtenerListasPrecios: [200, []] };
    const t = terminalLento(respuestas);
    const win = ventana();
    const conectando = conectarPuente({ win, fetchFn: t.fetchFn, adelantar });
    await vi.waitFor(() => expect(t.llamadas('GetConfig')).toHaveLength(1));
    respuestas.GetConfig = [200, { v: 2 }];
    t.soltar();
    const { App } = await conectando;
    await expect(App.GetConfig()).resolves.toEqual({ v: 2 });
    expect(t.llamadas('GetConfig')).toHaveLength(2);
    expect(sinConexion(win)).toBe(false);
  });

  it('ya contestadas, la primera pantalla las toma sin esperar, una vez; las que no contestaron quedan para su llamada', async () => {
    const { t, soltarPrecios } = preciosRetenidos({ GetConfig: [200, { sede_id: 's1' }], ObtenerListasPrecios: [200, [{ id: 'l1' }]] });
    const conectando = conectarPuente({ win: ventana(), fetchFn: t.fetchFn, adelantar });
    t.soltar();
    const enlazado = await conectando;
    await vi.waitFor(() => expect(enlazado.yaLeida('GetConfig', [])).toEqual({ valor: { sede_id: 's1' } }));
    expect(enlazado.yaLeida('GetConfig', [])).toBeNull();
    // Not answered yet, or asked with other arguments: nothing taken, nothing dropped.
    expect(enlazado.yaLeida('ObtenerListasPrecios', [])).toBeNull();
    expect(enlazado.yaLeida('ObtenerListasPrecios', ['otra'])).toBeNull();
    soltarPrecios();
    await expect(enlazado.App.ObtenerListasPrecios()).resolves.toEqual([{ id: 'l1' }]);
    await expect(enlazado.App.GetConfig()).resolves.toEqual({ sede_id: 's1' });
    expect(t.llamadas('GetConfig')).toHaveLength(2);
    expect(t.llamadas('ObtenerListasPrecios')).toHaveLength(1);
  });

  it('la primera respuesta se avisa una vez: con la lista y las lecturas ya contestadas, o con el primer fallo', async () => {
    const { t, soltarPrecios } = preciosRetenidos({ GetConfig: [200, { sede_id: 's1' }], ObtenerListasPrecios: [200, []] });
    const win = ventana();
    const vistas = [];
    const alPrimeraRespuesta = vi.fn(() => vistas.push(win.tarvo?.yaLeida('GetConfig', []) ?? null));
    const conectando = conectarPuente({ win, fetchFn: t.fetchFn, adelantar, alPrimeraRespuesta });
    t.soltar();
    await conectando;
    await Promise.resolve();
    expect(alPrimeraRespuesta).not.toHaveBeenCalled();
    soltarPrecios();
    await vi.waitFor(() => expect(alPrimeraRespuesta).toHaveBeenCalledTimes(1));
    expect(vistas).toEqual([{ valor: { sede_id: 's1' } }]);

    // Without a back end: at the first failed ask, not at every retry.
    const caido = vi.fn();
    const sinTerminal = ventana();
    await conectarPuente({ win: sinTerminal, fetchFn: terminal('caido'), esperaMs: 1, intentos: 3, adelantar, alPrimeraRespuesta: caido });
    expect(caido).toHaveBeenCalledTimes(1);
    expect(sinTerminal.tarvo).toBeUndefined();

    // Without a secret: at once.
    const sinSecreto = vi.fn();
    await conectarPuente({ win: { location: { hash: '' }, sessionStorage: { getItem: () => null } }, alPrimeraRespuesta: sinSecreto });
    expect(sinSecreto).toHaveBeenCalledTimes(1);
  });

  it('con las lecturas del primer cuadro nombradas, la primera respuesta espera solo esas; las demás siguen para su llamada', async () => {
    const { t, soltarPrecios } = preciosRetenidos({ GetConfig: [200, { sede_id: 's1' }], ObtenerListasPrecios: [200, [{ id: 'l1' }]] });
    const win = ventana();
    const vistas = [];
    const alPrimeraRespuesta = vi.fn(() => vistas.push(win.tarvo?.yaLeida('GetConfig', []) ?? null));
    const conectando = conectarPuente({ win, fetchFn: t.fetchFn, adelantar, primerCuadro: ['GetConfig'], alPrimeraRespuesta });
    t.soltar();
    const { App } = await conectando;
    await vi.waitFor(() => expect(alPrimeraRespuesta).toHaveBeenCalledTimes(1));
    expect(vistas).toEqual([{ valor: { sede_id: 's1' } }]);
    const listas = App.ObtenerListasPrecios();
    soltarPrecios();
    await expect(listas).resolves.toEqual([{ id: 'l1' }]);
    expect(t.llamadas('ObtenerListasPrecios')).toHaveLength(1);
    expect(alPrimeraRespuesta).toHaveBeenCalledTimes(1);
  });

  it('enviadas mientras el terminal no respondía, se descartan', async () => {
    const respuestas = { GetConfig: [200, { v: 'viejo' }], ObtenerListasPrecios: [200, []] };
    let intento = 0;
    const fetchFn = vi.fn(async (url) => {
      if (url === '/api/operaciones') {
        intento += 1;
        if (intento === 1) throw new TypeError('arrancando');
        return respuesta(200, Object.keys(respuestas));
      }
      return respuesta(...respuestas[url.slice(5)]);
    });
    const conectando = conectarPuente({ win: ventana(), fetchFn, esperaMs: 1, adelantar });
    await vi.waitFor(() => expect(intento).toBe(1));
    respuestas.GetConfig = [200, { v: 'nuevo' }];
    const { App } = await conectando;
    await expect(App.GetConfig()).resolves.toEqual({ v: 'nuevo' });
  });
});
