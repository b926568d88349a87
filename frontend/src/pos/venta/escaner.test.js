import { afterEach, describe, expect, it, vi } from 'vitest';
import { crearLectorEscaner } from './escaner.js';

afterEach(() => { document.body.innerHTML = ''; });

const CODIGO = '7591234567890';

// Types `teclas` `pausa` ms apart on the given target; returns Enter's event.
function teclear(lector, teclas, pausa, objetivo = document.body) {
  let t = 1000;
  let ultimo;
  for (const key of [...teclas, 'Enter']) {
    t += pausa;
    ultimo = { key, target: objetivo, defaultPrevented: false, preventDefault() { this.defaultPrevented = true; } };
    lector.reloj = t;
    lector.fn(ultimo);
  }
  return ultimo;
}

function lectorCon(aceptar) {
  const lector = { reloj: 0 };
  lector.fn = crearLectorEscaner(aceptar, () => lector.reloj);
  return lector;
}

describe('lector del escáner', () => {
  it.each([
    ['13 dígitos a 5 ms y Enter fuera de todo campo', CODIGO, 5, null, [CODIGO], true],
    ['las mismas teclas a 70 ms', CODIGO, 70, null, [], false],
    ['la misma ráfaga con un campo de texto enfocado', CODIGO, 5, 'input', [], false],
    ['la ráfaga dentro de un área de texto', CODIGO, 5, 'textarea', [], false],
    ['menos de 3 caracteres', '12', 5, null, [], false],
    ['justo a 60 ms todavía es una ráfaga', '123', 60, null, ['123'], true],
  ])('%s', (_, teclas, pausa, campo, aceptados, prevenido) => {
    const aceptar = vi.fn().mockReturnValue(true);
    const lector = lectorCon(aceptar);
    let objetivo = document.body;
    if (campo) {
      objetivo = document.createElement(campo);
      document.body.append(objetivo);
      objetivo.focus();
    }
    const enter = teclear(lector, [...teclas], pausa, objetivo);
    expect(aceptar.mock.calls.map((c) => c[0])).toEqual(aceptados);
    expect(enter.defaultPrevented).toBe(prevenido);
  });

  it('un código rechazado deja a Enter su acción y vacía el búfer', () => {
    const aceptar = vi.fn().mockReturnValueOnce(false).mockReturnValue(true);
    const lector = lectorCon(aceptar);
    expect(teclear(lector, [...'999'], 5).defaultPrevented).toBe(false);
    teclear(lector, [...'123'], 5);
    expect(aceptar.mock.calls.map((c) => c[0])).toEqual(['999', '123']);
  });

  it('las teclas con nombre largo no cuentan, salvo Enter', () => {
    const aceptar = vi.fn().mockReturnValue(true);
    const lector = lectorCon(aceptar);
    teclear(lector, ['1', 'Shift', '2', 'ArrowLeft', '3'], 5);
    expect(aceptar).toHaveBeenCalledWith('123');
  });

  it('una pausa larga a mitad del código empieza otro', () => {
    const aceptar = vi.fn().mockReturnValue(true);
    const lector = lectorCon(aceptar);
    const tecla = (key, t) => { lector.reloj = t; lector.fn({ key, target: document.body, preventDefault() {} }); };
    tecla('9', 0); tecla('9', 5); tecla('1', 200); tecla('2', 205); tecla('3', 210); tecla('Enter', 215);
    expect(aceptar).toHaveBeenCalledWith('123');
  });
});
