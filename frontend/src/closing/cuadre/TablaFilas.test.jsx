// The table kept from key to key: its bank suggestions and its blocks of
// rows follow every change, though unchanged parts are reused; a refresh
// that changes nothing draws nothing again.
import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/react';
import TablaFilas, { mismaTabla } from './TablaFilas.jsx';
import { METODOS_BASE } from './metodosArqueo.js';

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

const ANA = { pagoId: 'p1', facturaId: 'f1', numeroDocumento: 'F-1', cliente: 'Ana', ventaMonto: 10, referencia: '123456', verificado: true, cuentaReceptoraAlias: 'BNC 0191' };
const LUIS = { pagoId: 'p2', facturaId: 'f2', numeroDocumento: 'F-2', cliente: 'Luis', ventaMonto: 5, referencia: '' };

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

  describe('un refresco rehace métodos y ventas: la tabla solo se pinta si algo cambió', () => {
    const punto = METODOS_BASE.find((m) => m.id === 'Punto de Venta');
    const fila = { id: 'a', metodo: 'Punto de Venta', monto: '', moneda: 'VES', banco: 'Terminal POS', referencia: '', cliente: 'Cierre de Lote' };
    const manos = { onAgregar: vi.fn(), onEditar: vi.fn(), onQuitar: vi.fn(), onAlternarModo: vi.fn(), onAutollenar: vi.fn() };
    const antes = { metodo: punto, filas: [fila], entradas: [ANA], tasa: 40, faltante: false, ...manos };
    it.each([
      ['el mismo contenido en objetos nuevos', { metodo: { ...punto }, filas: [fila], entradas: [{ ...ANA }] }, true],
      ['una fila cambiada', { filas: [{ ...fila, monto: '5' }] }, false],
      ['otro modo', { metodo: { ...punto, modoArqueo: 'individual' } }, false],
      ['una venta más', { entradas: [ANA, LUIS] }, false],
      ['otra tasa', { tasa: 41 }, false],
    ])('%s', (_, cambios, igual) => {
      expect(mismaTabla(antes, { ...antes, ...cambios })).toBe(igual);
    });
  });

  it('la moneda definida en la historia del método no se cambia', () => {
    const metodo = { id: 'Transferencia BNC', defaultMoneda: 'VES', modoArqueo: 'individual', monedaBloqueada: true };
    const fila = { id: 'a', metodo: metodo.id, monto: '', moneda: 'VES', banco: '', referencia: '', cliente: '' };
    render(<TablaFilas metodo={metodo} filas={[fila]} tasa={40} onAgregar={() => {}} onEditar={() => {}} onQuitar={() => {}} onAlternarModo={() => {}} />);
    expect(screen.getByLabelText('Moneda de la fila 1')).toBeDisabled();
    expect(screen.getByLabelText('Moneda de la fila 1')).toHaveAttribute('title', 'Moneda definida históricamente para este método');
    expect(screen.getByText('🔒 Moneda definida históricamente para este método')).toBeInTheDocument();
  });

  // The browser's form tracking reads, after each key, every field of the
  // changed one's form: a row's fields share theirs with no other row.
  it('los campos de cada fila forman un formulario propio que Enter no envía', () => {
    render(<TablaFilas metodo={METODO} filas={BASE.slice(0, 3)} tasa={40} onAgregar={nada} onEditar={nada} onQuitar={nada} onAlternarModo={nada} onAutollenar={nada} />);
    const filas = screen.getAllByRole('row').slice(1);
    expect(filas).toHaveLength(3);
    const formularios = filas.map((f, i) => {
      const campos = [...f.querySelectorAll('input, select, button')];
      expect(within(f).getAllByRole('cell'), `fila ${i + 1}`).toHaveLength(6);
      expect(campos[0].form, `fila ${i + 1}`).toBeInstanceOf(HTMLFormElement);
      expect(new Set(campos.map((c) => c.form)).size, `fila ${i + 1}`).toBe(1);
      expect(campos[0].form.elements, `fila ${i + 1}`).toHaveLength(campos.length);
      return campos[0].form;
    });
    expect(new Set(formularios).size).toBe(3);
    const envio = new Event('submit', { bubbles: true, cancelable: true });
    fireEvent(formularios[0], envio);
    expect(envio.defaultPrevented).toBe(true);
  });
});
