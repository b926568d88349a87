// The methods' cards on their own: each card gets its method's live rows,
// a key typed in one card leaves the other cards' rows as they were, and a
// header opens and closes its card.
import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import TarjetasMetodos from './TarjetasMetodos.jsx';
import { METODOS_BASE } from './metodosArqueo.js';
import { editarFila } from './filas.js';

const fila = (id, metodo, monto, cambios = {}) => ({ id, metodo, monto, moneda: 'USD', banco: '', referencia: '', cliente: '', ...cambios });
const FILAS = [
  fila('z1', 'Zelle', '10'),
  fila('z2', 'zelle', '5'),
  fila('z3', 'Zelle', '99', { _deleted: true }),
  fila('p1', 'Pago Móvil', '400', { moneda: 'VES' }),
];
const acciones = () => ({ agregar: vi.fn(), editar: vi.fn(), quitar: vi.fn(), alternarModo: vi.fn(), autollenar: vi.fn() });
const tarjetas = (props) => (
  <TarjetasMetodos metodos={METODOS_BASE} filas={FILAS} esperados={{ Zelle: 15 }} clientes={{}} tasa={40}
    acciones={acciones()} abierta={null} setAbierta={() => {}} {...props} />
);
const cabecera = (id) => screen.getByRole('region', { name: id }).querySelector('button[aria-expanded]');

describe('TarjetasMetodos', () => {
  it('cada tarjeta suma solo las filas vivas de su método', () => {
    render(tarjetas());
    expect(cabecera('Zelle')).toHaveTextContent('2 transacciones registradas');
    expect(cabecera('Zelle')).toHaveTextContent('Sistema: $15,00Físico: $15,00Cuadrado');
    expect(cabecera('Pago Móvil')).toHaveTextContent('1 transacción registradaSistema: $0,00Físico: $10,00');
    expect(cabecera('Punto de Venta')).toHaveTextContent('0 transacciones registradas');
  });

  it('una tecla en una fila rehace la lista de su tarjeta y deja las demás como estaban', () => {
    const { rerender } = render(tarjetas({ abierta: 'Pago Móvil' }));
    const monto = screen.getByLabelText('Monto de la fila 1');
    const acc = acciones();
    rerender(tarjetas({ abierta: 'Pago Móvil', acciones: acc, filas: editarFila(FILAS, 'z1', 'monto', '12').filas }));
    expect(cabecera('Zelle')).toHaveTextContent('Físico: $17,00');
    // The open card's field is the same element, its value untouched.
    expect(screen.getByLabelText('Monto de la fila 1')).toBe(monto);
    expect(monto).toHaveValue(400);
  });

  it('la cabecera abre su tarjeta y la vuelve a cerrar', () => {
    let abierta = null;
    const setAbierta = vi.fn((cambiar) => { abierta = cambiar(abierta); });
    render(tarjetas({ setAbierta }));
    fireEvent.click(cabecera('Zelle'));
    expect(abierta).toBe('Zelle');
    fireEvent.click(cabecera('Zelle'));
    expect(abierta).toBeNull();
  });
});
