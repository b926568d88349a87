import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import SelectorPeriodo from './SelectorPeriodo.jsx';

// Wednesday 16 December 2026, machine time.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 11, 16, 10, 0, 0));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function abrir(props = {}) {
  const onChange = vi.fn();
  render(<SelectorPeriodo onChange={onChange} {...props} />);
  fireEvent.click(screen.getByRole('button', { name: /período|\/|Desde|Hasta/i }));
  const dialogo = screen.getByRole('dialog', { name: 'Período' });
  const calendario = (titulo) => within(within(dialogo).getByRole('region', { name: titulo }));
  return { onChange, dialogo, inicio: calendario('Inicio'), fin: calendario('Fin') };
}

const borrador = () => screen.getByTestId('borrador-periodo').textContent;

describe('SelectorPeriodo cerrado', () => {
  it.each([
    [{}, 'Seleccionar período'],
    [{ placeholder: 'Elegir fechas' }, 'Elegir fechas'],
    [{ startDate: '2026-12-03', endDate: '2026-12-10' }, '3/12/2026 - 10/12/2026'],
    [{ startDate: '2026-12-03', endDate: '2026-12-03' }, '3/12/2026'],
    [{ startDate: '2026-12-03' }, 'Desde 3/12/2026'],
    [{ endDate: '2026-12-10' }, 'Hasta 10/12/2026'],
  ])('%j muestra %s', (props, texto) => {
    render(<SelectorPeriodo onChange={() => {}} {...props} />);
    expect(screen.getByRole('button', { name: texto })).toBeInTheDocument();
  });

  it('limpia el rango sin abrirse, y no ofrece limpiar cuando está deshabilitado', () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <SelectorPeriodo label="Fechas" startDate="2026-12-03" endDate="2026-12-10" onChange={onChange} />,
    );
    expect(screen.getByText('Fechas')).toBeInTheDocument();
    fireEvent.click(screen.getByTitle('Limpiar rango'));
    expect(onChange).toHaveBeenCalledWith('', '');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    rerender(<SelectorPeriodo startDate="2026-12-03" disabled onChange={onChange} />);
    expect(screen.queryByTitle('Limpiar rango')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Desde 3/12/2026' })).toBeDisabled();
  });
});

describe('SelectorPeriodo abierto', () => {
  it('muestra dos calendarios del mes de cada fecha, lunes primero, 42 días', () => {
    const { inicio, fin } = abrir({ startDate: '2026-11-03', endDate: '2026-12-10' });
    expect(inicio.getByText('Noviembre 2026')).toBeInTheDocument();
    expect(fin.getByText('Diciembre 2026')).toBeInTheDocument();
    expect(inicio.getAllByText(/^(LU|MA|MI|JU|VI|SA|DO)$/).map((e) => e.textContent)).toEqual([
      'LU', 'MA', 'MI', 'JU', 'VI', 'SA', 'DO',
    ]);
    const dias = fin.getAllByRole('button', { name: / de .* de \d{4}$/ });
    expect(dias).toHaveLength(42);
    expect(dias[0]).toHaveAccessibleName('30 de noviembre de 2026');
    expect(dias[0]).toHaveAttribute('data-fuera-de-mes');
    expect(fin.getByRole('button', { name: '10 de diciembre de 2026' })).toHaveAttribute('aria-pressed', 'true');
    expect(fin.getByRole('button', { name: '16 de diciembre de 2026' })).toHaveAttribute('aria-current', 'date');
    expect(borrador()).toBe('3/11/2026 - 10/12/2026');
    expect(document.body.style.overflow).toBe('hidden');
  });

  it('sin fechas abre en el mes actual y pide el inicio', () => {
    const { inicio, fin } = abrir();
    expect(inicio.getByText('Diciembre 2026')).toBeInTheDocument();
    expect(fin.getByText('Diciembre 2026')).toBeInTheDocument();
    expect(borrador()).toBe('Seleccione fecha de inicio');
  });

  it('un fin anterior al inicio mueve el inicio, y Ok entrega ambos', () => {
    const { onChange, inicio, fin } = abrir();
    fireEvent.click(inicio.getByRole('button', { name: '10 de diciembre de 2026' }));
    fireEvent.click(fin.getByRole('button', { name: '3 de diciembre de 2026' }));
    expect(borrador()).toBe('3/12/2026 - 3/12/2026');
    fireEvent.click(screen.getByRole('button', { name: 'Ok' }));
    expect(onChange).toHaveBeenCalledWith('2026-12-03', '2026-12-03');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(document.body.style.overflow).toBe('');
  });

  it('un inicio en otro mes lleva allí el calendario de inicio; Ok sin fin usa el inicio', () => {
    const { onChange, inicio } = abrir();
    fireEvent.click(inicio.getByRole('button', { name: '2 de enero de 2027' }));
    expect(inicio.getByText('Enero 2027')).toBeInTheDocument();
    fireEvent.click(inicio.getByRole('button', { name: 'Mes anterior' }));
    fireEvent.click(inicio.getByRole('button', { name: 'Mes anterior' }));
    expect(inicio.getByText('Noviembre 2026')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Ok' }));
    expect(onChange).toHaveBeenCalledWith('2027-01-02', '2027-01-02');
  });

  it('un período predefinido fija el borrador y mueve ambos calendarios', () => {
    const { onChange, inicio, fin } = abrir();
    expect(screen.getByText('Período predefinido')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Último año' }));
    expect(inicio.getByText('Enero 2025')).toBeInTheDocument();
    expect(fin.getByText('Diciembre 2025')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Esta semana' }));
    fireEvent.click(screen.getByRole('button', { name: 'Ok' }));
    expect(onChange).toHaveBeenCalledWith('2026-12-14', '2026-12-20');
  });

  it('Ok sin inicio solo cierra', () => {
    const { onChange } = abrir();
    fireEvent.click(screen.getByRole('button', { name: 'Ok' }));
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it.each([
    ['Cancelar', () => fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }))],
    ['el botón de cerrar', () => fireEvent.click(screen.getByTitle('Cerrar (Esc)'))],
    ['Escape', () => fireEvent.keyDown(document, { key: 'Escape' })],
    ['el fondo', () => fireEvent.click(screen.getByTestId('fondo-periodo'))],
  ])('%s cierra sin cambiar nada y reabre con las fechas de la pantalla', (_, cerrar) => {
    const { onChange, inicio } = abrir({ startDate: '2026-12-03', endDate: '2026-12-10' });
    fireEvent.click(inicio.getByRole('button', { name: '1 de diciembre de 2026' }));
    cerrar();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: '3/12/2026 - 10/12/2026' }));
    expect(borrador()).toBe('3/12/2026 - 10/12/2026');
  });

  it('un clic dentro del diálogo no lo cierra', () => {
    const { dialogo } = abrir();
    fireEvent.click(dialogo);
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });
});
