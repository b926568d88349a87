import { afterEach, describe, expect, it, vi } from 'vitest';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { compilarBajoCopia, PAUSA_COPIA_MS, registrarCopiaPagina, RUTA_COPIA } from './copiaPagina.js';

function documentoConstruido() {
  document.head.innerHTML = `
    <script type="module" crossorigin src="/assets/app-entrada.js"></script>
    <link rel="stylesheet" crossorigin href="/assets/app-estilo.css">
    <link rel="modulepreload" crossorigin href="/assets/app-pintarPagina-x&quot;y.js">
    <script src="/otro-clasico.js"></script>`;
  document.body.innerHTML = '<div id="root"></div>';
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllEnvs();
  document.head.innerHTML = '';
  document.body.innerHTML = '';
});

describe('la copia de la página', () => {
  it('un marco oculto carga los módulos y la hoja de estilo del documento sin ejecutarlos, y se quita tras cargar', () => {
    vi.useFakeTimers();
    documentoConstruido();
    const marco = compilarBajoCopia(document);
    expect(marco.parentNode).toBe(document.body);
    expect(marco.hidden).toBe(true);
    const hecho = new DOMParser().parseFromString(marco.srcdoc, 'text/html');
    expect(hecho.querySelectorAll('script')).toHaveLength(0);
    expect([...hecho.querySelectorAll('link[rel="modulepreload"][crossorigin]')].map((l) => new URL(l.href).pathname))
      .toEqual(['/assets/app-entrada.js', '/assets/app-pintarPagina-x%22y.js']);
    expect([...hecho.querySelectorAll('link[rel="stylesheet"][crossorigin]')].map((l) => new URL(l.href).pathname))
      .toEqual(['/assets/app-estilo.css']);

    marco.dispatchEvent(new Event('load'));
    expect(marco.parentNode).toBe(document.body);
    vi.advanceTimersByTime(1000);
    expect(marco.parentNode).toBeNull();
  });

  it('sin módulos en el documento no hace marco', () => {
    document.body.innerHTML = '<div id="root"></div>';
    expect(compilarBajoCopia(document)).toBeNull();
    expect(document.querySelector('iframe')).toBeNull();
  });

  it('la copia se registra con la página asentada; el marco se hace una vez, cuando la copia toma la página', () => {
    vi.stubEnv('PROD', true);
    documentoConstruido();
    const oyentes = {};
    const ociosas = [];
    const pausas = [];
    const win = {
      document,
      navigator: {
        serviceWorker: {
          register: vi.fn().mockResolvedValue({}),
          addEventListener: (tipo, fn, opciones) => { oyentes[tipo] = { fn, opciones }; },
        },
      },
      requestIdleCallback: (fn) => ociosas.push(fn),
      setTimeout: (fn, ms) => pausas.push({ fn, ms }),
      addEventListener: vi.fn(),
    };
    const correr = (lista) => lista.splice(0).forEach((x) => (x.fn ?? x)());
    registrarCopiaPagina(win);
    expect(pausas.map((p) => p.ms)).toEqual([PAUSA_COPIA_MS]);
    correr(pausas);
    expect(win.navigator.serviceWorker.register).not.toHaveBeenCalled();
    correr(ociosas);
    expect(win.navigator.serviceWorker.register).toHaveBeenCalledWith(RUTA_COPIA);
    expect(document.querySelector('iframe')).toBeNull();
    expect(oyentes.controllerchange.opciones).toEqual({ once: true });

    oyentes.controllerchange.fn();
    correr(pausas);
    expect(document.querySelector('iframe')).toBeNull();
    correr(ociosas);
    expect(document.querySelectorAll('iframe')).toHaveLength(1);
  });
});

// The worker itself (public/copia-pagina.js), run over a fake copy and back end.
function trabajadorCopia() {
  const fuente = readFileSync(path.resolve(import.meta.dirname, '../../../public/copia-pagina.js'), 'utf8');
  const guardados = new Map();
  const escrituras = [];
  const fallan = new Set();
  const respuesta = (texto) => ({ ok: true, texto, clone() { return respuesta(texto); }, text: async () => texto });
  const cache = {
    put: async (ruta, r) => { escrituras.push(ruta); guardados.set(ruta, r); },
    keys: async () => [...guardados.keys()].map((ruta) => ({ url: `http://t${ruta}` })),
    delete: async (k) => guardados.delete(new URL(k.url).pathname),
    match: async (ruta) => guardados.get(ruta),
    add: async (ruta) => {
      if (fallan.has(ruta)) throw new TypeError('Failed to fetch');
      await cache.put(ruta, respuesta(ruta));
    },
  };
  const oyentes = {};
  const ambito = { location: { origin: 'http://t' }, addEventListener: (tipo, fn) => { oyentes[tipo] = fn; }, skipWaiting: () => {} };
  const caches = { open: async () => cache, match: async (ruta) => guardados.get(ruta) };
  new Function('self', 'caches', 'fetch', fuente)(ambito, caches, async () => { throw new TypeError('sin red'); });
  // A load of the document `html` from the back end; settles once the copy has done with it.
  const cargar = async (html) => {
    const esperas = [];
    let respondida;
    oyentes.fetch({
      request: { method: 'GET', url: 'http://t/', mode: 'navigate' },
      preloadResponse: Promise.resolve(respuesta(html)),
      respondWith: (p) => { respondida = p; },
      waitUntil: (p) => esperas.push(p),
    });
    expect(await (await respondida).text()).toBe(html);
    await Promise.all(esperas);
  };
  // The install, in a browser that routes requests past a worker and takes
  // only the sources in `admitidas`; settles with the routes it took.
  const instalar = async (admitidas) => {
    const esperas = [];
    const tomadas = [];
    oyentes.install({
      addRoutes: async (ruta) => {
        if (!admitidas.includes(ruta.source)) throw new TypeError(`fuente no admitida: ${ruta.source}`);
        tomadas.push(ruta);
      },
      waitUntil: (p) => esperas.push(p),
    });
    await Promise.all(esperas);
    return tomadas;
  };
  return { cargar, instalar, escrituras, fallan, guardados };
}

describe('el trabajador de la copia', () => {
  it('guarda el documento y lo que nombra una vez; repite la escritura solo si cambió o si algo faltó', async () => {
    const t = trabajadorCopia();
    const v1 = '<script src="/assets/a-1.js"></script><link href="/assets/b-1.css">';
    t.fallan.add('/assets/b-1.css');
    await t.cargar(v1);
    expect(t.escrituras).toEqual(['/', '/assets/a-1.js']);
    // The asset that failed is asked for again at the next load, the one kept is not.
    t.fallan.clear();
    await t.cargar(v1);
    expect(t.escrituras.slice(2)).toEqual(['/', '/assets/b-1.css']);
    // The same document once everything is kept: nothing written.
    await t.cargar(v1);
    expect(t.escrituras).toHaveLength(4);
    // A new document: kept, with its new asset, and the one it no longer names dropped.
    const v2 = '<script src="/assets/a-2.js"></script><link href="/assets/b-1.css">';
    await t.cargar(v2);
    expect(t.escrituras.slice(4)).toEqual(['/', '/assets/a-2.js']);
    expect([...t.guardados.keys()].sort()).toEqual(['/', '/assets/a-2.js', '/assets/b-1.css']);
    expect(await t.guardados.get('/').text()).toBe(v2);
  });

  it('lleva el puente a la red y hace competir la red con la copia por el documento y los archivos; una ruta rechazada no quita las demás', async () => {
    const rutas = (tomadas) => tomadas.map((r) => [r.condition.urlPattern?.pathname ?? r.condition.requestMode, r.source]);
    const todas = await trabajadorCopia().instalar(['network', 'race-network-and-fetch-handler']);
    expect(rutas(todas)).toEqual([
      ['/api/*', 'network'],
      ['navigate', 'race-network-and-fetch-handler'],
      ['/assets/*', 'race-network-and-fetch-handler'],
    ]);
    // A browser without the race still sends the bridge past the worker.
    expect(rutas(await trabajadorCopia().instalar(['network']))).toEqual([['/api/*', 'network']]);
  });
});
