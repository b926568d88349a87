import { afterEach, describe, expect, it, vi } from 'vitest';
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
