// The footer on its own: the count's total in dollars against the expected
// net, and the save it guards.
import { describe, expect, it, vi } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import PieCuadre from './PieCuadre.jsx';

const fila = (monto, moneda, cambios = {}) => ({ id: `${monto}${moneda}`, metodo: 'Zelle', monto, moneda, ...cambios });
const montar = (props) => render(
  <ProveedorPuente operaciones={{}}>
    <PieCuadre filas={[]} tasa={40} neto={0} bloqueado={false} leer={vi.fn()} clienteNube={vi.fn()} mostrarAviso={vi.fn()} alGuardar={vi.fn()} {...props} />
  </ProveedorPuente>,
);
const pie = () => screen.getByRole('region', { name: 'Verificación Física Total' });

describe('PieCuadre', () => {
  it.each([
    ['lo contado sin neto esperado', [fila('15', 'USD')], 0, '$15,00', null],
    ['bolívares a la tasa, quitadas fuera, por debajo del neto', [fila('800', 'VES'), fila('9', 'USD', { _deleted: true })], 30, '$20,00', '-$10,00 de diferencia'],
    ['al neto justo', [fila('30', 'USD')], 30, '$30,00', '+$0,00 de diferencia'],
  ])('%s', (_, filas, neto, total, diferencia) => {
    montar({ filas, neto });
    expect(within(pie()).getByText(total)).toBeInTheDocument();
    if (diferencia) expect(within(pie()).getByText(diferencia)).toBeInTheDocument();
    else expect(within(pie()).queryByText(/de diferencia/)).not.toBeInTheDocument();
  });

  it('con el día cerrado no se guarda', () => {
    montar({ bloqueado: true });
    expect(screen.getByRole('button', { name: 'Guardar Verificación' })).toBeDisabled();
  });
});
