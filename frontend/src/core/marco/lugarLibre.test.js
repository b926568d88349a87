import { describe, expect, it, vi } from 'vitest';
import { LUGARES, cajasOcupadas, elegirLugar, lugar, lugaresDesde } from './lugarLibre.js';

const { derecha, izquierda, abajo, arriba } = LUGARES;
const ventana = { ancho: 1024, alto: 768 };
const aviso = { ancho: 320, alto: 60 };
const caja = (left, top, right, bottom) => ({ left, top, right, bottom });
const cerrarVentana = caja(970, 8, 1014, 52);     // the administration window's close, top right
const botonesDialogo = caja(600, 700, 1000, 748); // a dialog's lower buttons, bottom right

describe('el lugar de un aviso', () => {
  it.each([
    ['nada que tapar: el primero', [], { left: 688, top: 16 }],
    ['el cierre de arriba a la derecha tapado: abajo a la derecha', [cerrarVentana], { left: 688, top: 692 }],
    ['arriba y abajo a la derecha ocupados: abajo a la izquierda', [cerrarVentana, botonesDialogo], { left: 16, top: 692 }],
  ])('%s', (_, ocupadas, esperado) => {
    const lugares = lugaresDesde(lugar(derecha, arriba));
    expect(elegirLugar(lugares, aviso, ventana, ocupadas)).toEqual(esperado);
  });

  it('sin ningún lugar libre, el que menos tapa', () => {
    const lugares = [lugar(derecha, abajo), lugar(izquierda, abajo)];
    const ocupadas = [caja(0, 0, 1024, 700), caja(900, 700, 1024, 768), caja(0, 740, 20, 768)];
    expect(elegirLugar(lugares, aviso, ventana, ocupadas)).toEqual({ left: 16, top: 692 });
  });
});

describe('los controles ocupados', () => {
  it('con zonas, solo los que tocan una zona se prueban con un toque', () => {
    document.body.innerHTML = '<button id="cerca">a</button><button id="lejos">b</button>';
    const rects = { cerca: caja(900, 10, 1000, 54), lejos: caja(100, 300, 200, 344) };
    for (const [id, r] of Object.entries(rects)) {
      document.getElementById(id).getBoundingClientRect = () => ({ ...r, width: r.right - r.left, height: r.bottom - r.top });
    }
    const doc = { querySelectorAll: (s) => document.querySelectorAll(s), elementsFromPoint: vi.fn((x) => [document.getElementById(x > 500 ? 'cerca' : 'lejos')]) };
    const zonas = [caja(688, 16, 1008, 76)];
    expect(cajasOcupadas(null, { doc, zonas })).toEqual([expect.objectContaining({ left: 900, top: 10 })]);
    expect(doc.elementsFromPoint).toHaveBeenCalledTimes(1);
    // Without zones every control is asked.
    expect(cajasOcupadas(null, { doc })).toHaveLength(2);
  });
});
