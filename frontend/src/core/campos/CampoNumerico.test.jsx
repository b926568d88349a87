import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import CampoNumerico from './CampoNumerico.jsx';

afterEach(cleanup);

// A screen that keeps what the field reports: the number for a numeric
// value, the text for a text value.
function Pantalla({ inicial, reportes, ...props }) {
  const [valor, setValor] = useState(inicial);
  return (
    <label>
      Monto
      <CampoNumerico
        {...props}
        value={valor}
        onValueChange={(texto, numero) => {
          reportes.push([texto, numero]);
          setValor(typeof inicial === 'string' ? texto : numero);
        }}
      />
    </label>
  );
}

describe('CampoNumerico', () => {
  it.each([
    // caso, propiedades, valor inicial, tecleado, visto al teclear, número al teclear, visto al salir, informe al salir
    ['coma decimal', {}, 0, '1,5', '1.5', 1.5, '1.5', ['1.5', 1.5]],
    ['solo el primer punto', {}, 0, '1.2.3', '1.23', 1.23, '1.23', ['1.23', 1.23]],
    ['letras y espacios fuera', {}, 0, '1 2a3', '123', 123, '123', ['123', 123]],
    ['sin decimales', { allowDecimal: false }, 0, '7.5', '75', 75, '75', ['75', 75]],
    ['menos sin negativos', {}, 0, '-4', '4', 4, '4', ['4', 4]],
    ['menos solo al principio', { allowNegative: true }, 0, '5-', '5', 5, '5', ['5', 5]],
    ['menos solo da el respaldo', { allowNegative: true }, 0, '-', '-', 0, '0', ['0', 0]],
    ['negativo válido', { allowNegative: true }, 0, '-2.5', '-2.5', -2.5, '-2.5', ['-2.5', -2.5]],
    ['vacío con mínimo 1', { min: 1 }, 5, '', '', 1, '1', ['1', 1]],
    ['por encima del máximo', { max: 10 }, 0, '25', '25', 10, '10', ['10', 10]],
    ['respaldo propio acotado', { emptyFallback: 50, max: 20 }, 5, '.', '.', 20, '20', ['20', 20]],
    ['texto vaciado sin respaldo queda vacío', { min: 2 }, '3', '', '', 2, '', ['', 2]],
    ['texto vaciado con respaldo', { emptyFallback: 1 }, '3', '', '', 1, '1', ['1', 1]],
    ['texto conserva lo tecleado', {}, '', '1.50', '1.50', 1.5, '1.50', ['1.50', 1.5]],
    ['texto acabado en punto', {}, '', '3.', '3.', 3, '3', ['3', 3]],
    ['texto acotado muestra el número', { max: 9 }, '', '12.0', '12.0', 9, '9', ['9', 9]],
  ])('%s', async (_caso, props, inicial, tecleado, vistoEditando, numeroEditando, vistoAlSalir, informeAlSalir) => {
    const reportes = [];
    render(<Pantalla inicial={inicial} reportes={reportes} {...props} />);
    const campo = screen.getByRole('textbox', { name: 'Monto' });
    await userEvent.clear(campo);
    if (tecleado) await userEvent.type(campo, tecleado);
    expect(campo).toHaveValue(vistoEditando);
    expect(reportes.at(-1)[1]).toBe(numeroEditando);
    await userEvent.tab();
    expect(campo).toHaveValue(vistoAlSalir);
    expect(reportes.at(-1)).toEqual(informeAlSalir);
  });

  it('muestra un número no finito o null como vacío y pasa las propiedades del campo', () => {
    const { rerender } = render(<CampoNumerico aria-label="Cantidad" value={Number.NaN} placeholder="0" />);
    const campo = screen.getByRole('textbox', { name: 'Cantidad' });
    expect(campo).toHaveValue('');
    expect(campo).toHaveAttribute('placeholder', '0');
    expect(campo).toHaveAttribute('inputmode', 'decimal');
    rerender(<CampoNumerico aria-label="Cantidad" value={null} allowDecimal={false} />);
    expect(campo).toHaveValue('');
    expect(campo).toHaveAttribute('inputmode', 'numeric');
  });

  it('al enfocar selecciona todo; la rueda del ratón le quita el foco sin cambiar nada', async () => {
    const cambio = vi.fn();
    render(<CampoNumerico aria-label="Precio" value={12.5} onValueChange={cambio} />);
    const campo = screen.getByRole('textbox', { name: 'Precio' });
    await userEvent.click(campo);
    expect(campo).toHaveFocus();
    expect([campo.selectionStart, campo.selectionEnd]).toEqual([0, 4]);
    fireEvent.wheel(campo, { deltaY: 100 });
    expect(campo).not.toHaveFocus();
    expect(campo).toHaveValue('12.5');
    expect(cambio).toHaveBeenLastCalledWith('12.5', 12.5);
  });
});
