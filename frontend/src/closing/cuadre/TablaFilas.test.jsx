// The table kept from key to key: its bank suggestions and its blocks of
// rows follow every change, though unchanged parts are reused.
import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import TablaFilas from './TablaFilas.jsx';

const METODO = { id: 'Pago Móvil' };
const fila = (i, cambios = {}) => ({ id: `f${i}`, metodo: 'Pago Móvil', monto: '', moneda: 'VES', referencia: `R${i}`, banco: i % 2 ? 'Banesco' : 'BDV', cliente: '', ...cambios });
const BASE = Array.from({ length: 10 }, (_, i) => fila(i + 1));
const cambiar = (filas, i, cambios) => filas.map((f, k) => (k === i ? { ...f, ...cambios } : f));
const nada = () => {};

// Each step from the previous rows: the suggestions and the amounts shown after it.
const PASOS = [
  ['un monto tecleado', (f) => cambiar(f, 0, { monto: '12' }), ['Banesco', 'BDV']],
  ['un banco nuevo tecleado', (f) => cambiar(f, 9, { banco: 'Mercantil' }), ['Banesco', 'BDV', 'Mercantil']],
  ['un banco vaciado', (f) => cambiar(f, 9, { banco: '' }), ['Banesco', 'BDV']],
  ['una fila nueva al final', (f) => [...f, fila(11, { banco: ' Zinli ', monto: '5' })], ['Banesco', 'BDV', 'Zinli']],
  ['la última fila fuera', (f) => f.slice(0, -1), ['Banesco', 'BDV']],
];

describe('TablaFilas', () => {
  it('las sugerencias de banco y las filas siguen cada cambio', () => {
    let filas = BASE;
    const tabla = (f) => <TablaFilas metodo={METODO} filas={f} tasa={40} onAgregar={nada} onEditar={nada} onQuitar={nada} onAlternarModo={nada} onAutollenar={nada} />;
    const { container, rerender } = render(tabla(filas));
    for (const [nombre, paso, bancos] of PASOS) {
      filas = paso(filas);
      rerender(tabla(filas));
      const opciones = [...container.querySelector('datalist').querySelectorAll('option')].map((o) => o.value);
      expect(opciones, nombre).toEqual(bancos);
      const montos = [...container.querySelectorAll('input[aria-label^="Monto de la fila"]')].map((i) => i.value);
      expect(montos, nombre).toEqual(filas.map((f) => f.monto));
    }
  });
});
