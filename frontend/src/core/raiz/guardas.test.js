import { beforeAll, describe, expect, it, vi } from 'vitest';
import { instalarGuardas, reemplazarAlerta } from './guardas.js';

function disparar(objetivo, tipo) {
  const ev = new Event(tipo, { bubbles: true, cancelable: true });
  objetivo.dispatchEvent(ev);
  return ev.defaultPrevented;
}

describe('guardas de la página', () => {
  beforeAll(() => {
    document.body.innerHTML = `
      <input id="campo" /><textarea id="area"></textarea><div id="editable" contenteditable="true"><b id="dentro">x</b></div>
      <p id="texto">hola</p><picture><img id="foto" /></picture><svg><circle id="circulo" /></svg>`;
    instalarGuardas(window);
  });

  it('el menú contextual solo existe en los campos de texto', () => {
    const $ = (id) => document.getElementById(id);
    expect(disparar($('campo'), 'contextmenu')).toBe(false);
    expect(disparar($('area'), 'contextmenu')).toBe(false);
    expect(disparar($('dentro'), 'contextmenu')).toBe(false);
    expect(disparar($('texto'), 'contextmenu')).toBe(true);
    expect(disparar(document.body, 'contextmenu')).toBe(true);
  });

  it('nada se suelta sobre la página y las imágenes no se arrastran ni se copian', () => {
    const $ = (id) => document.getElementById(id);
    for (const tipo of ['dragenter', 'dragover', 'drop']) expect(disparar($('texto'), tipo)).toBe(true);
    expect(disparar($('foto'), 'dragstart')).toBe(true);
    expect(disparar($('circulo'), 'dragstart')).toBe(true);
    expect(disparar($('texto'), 'dragstart')).toBe(false);
    expect(disparar($('foto'), 'copy')).toBe(true);
    expect(disparar($('texto'), 'copy')).toBe(false);
  });

  it('alert muestra el aviso del sistema', () => {
    const aviso = vi.fn();
    const win = {};
    reemplazarAlerta(aviso, win);
    win.alert('Sin papel');
    win.alert();
    expect(aviso).toHaveBeenNthCalledWith(1, 'Sin papel', 'Aviso del Sistema', 'aviso');
    expect(aviso).toHaveBeenNthCalledWith(2, '', 'Aviso del Sistema', 'aviso');
  });
});
