import { describe, expect, it, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { useCapaModalAbierta } from './capas.js';

function Sonda({ alCambiar }) {
  alCambiar(useCapaModalAbierta(false));
  return null;
}

const esperar = () => act(() => new Promise((r) => setTimeout(r, 0)));

// Each step changes the document and gives whether a layer is open after it
// and whether the whole document may be searched for it.
const PASOS = [
  ['a text changed', (raiz) => { raiz.querySelector('p').firstChild.nodeValue = 'otro'; }, false, false],
  ['a plain element added', (raiz) => { raiz.append(document.createElement('span')); }, false, false],
  ['a layer added deep inside a new subtree', (raiz) => {
    const d = document.createElement('div');
    d.innerHTML = '<section><div data-capa-modal=""></div></section>';
    raiz.append(d);
  }, true, true],
  ['a plain element removed while the layer stays', (raiz) => { raiz.querySelector('span').remove(); }, true, false],
  ['the subtree holding the layer removed', (raiz) => { raiz.querySelector('section').parentElement.remove(); }, false, true],
  ['an existing element marked', (raiz) => { raiz.querySelector('p').setAttribute('data-capa-modal', ''); }, true, true],
  ['its mark taken away', (raiz) => { raiz.querySelector('p').removeAttribute('data-capa-modal'); }, false, true],
];

describe('useCapaModalAbierta', () => {
  it('follows layers opened and closed anywhere, and searches the document only when a layer may have changed', async () => {
    const raiz = document.createElement('div');
    raiz.innerHTML = '<p>texto</p>';
    document.body.append(raiz);
    const vistos = [];
    render(<Sonda alCambiar={(v) => vistos.push(v)} />);
    await esperar();
    const buscar = vi.spyOn(document, 'querySelector');
    for (const [nombre, paso, abierta, busca] of PASOS) {
      buscar.mockClear();
      paso(raiz);
      await esperar();
      expect(vistos.at(-1), nombre).toBe(abierta);
      if (!busca) expect(buscar, nombre).not.toHaveBeenCalled();
    }
    buscar.mockRestore();
    raiz.remove();
  });
});
