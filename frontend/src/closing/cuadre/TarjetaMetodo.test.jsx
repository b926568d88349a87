// One method's card on its own: the badge and status line by the difference,
// the blind count of cash, and the rows per bank.
import { describe, expect, it } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import TarjetaMetodo from './TarjetaMetodo.jsx';
import { METODOS_BASE } from './metodosArqueo.js';

describe('TarjetaMetodo', () => {
  const metodo = (id) => METODOS_BASE.find((m) => m.id === id);
  const montarTarjeta = (id, sistemaUsd, filas, abierta = true) =>
    render(<TarjetaMetodo metodo={metodo(id)} sistema={sistemaUsd} filas={filas} tasa={40} abierta={abierta} onAlternar={() => {}} />);

  it.each([
    [0.04, 'Cuadrado', '¡Totalmente Cuadrado!'],
    [0.05, 'Sobran +$0,05', 'ℹ️ Sobrante declarado: +$0,05'],
    [-0.05, 'Faltan -$0,05', '⚠️ Faltan por justificar: -$0,05'],
  ])('a una diferencia de %j: %j', (dif, insignia, linea) => {
    montarTarjeta('Zelle', 10, [{ metodo: 'Zelle', monto: String(10 + dif), moneda: 'USD' }]);
    expect(screen.getByText(insignia)).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent(linea);
    expect(screen.getByText('1 transacción registrada')).toBeInTheDocument();
  });

  it('el efectivo sin contar es a ciegas; contado, compara', () => {
    const { unmount } = montarTarjeta('Efectivo USD', 30, []);
    expect(screen.getByText('🔒 Conteo a Ciegas')).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('Cuenta los billetes en caja para verificar cuadre');
    expect(screen.getByText('Lote / Terminal')).toBeInTheDocument();
    unmount();
    montarTarjeta('Efectivo USD', 30, [{ metodo: 'Efectivo USD', monto: '1200', moneda: 'VES', banco: 'Caja Principal' }]);
    expect(screen.queryByText('🔒 Conteo a Ciegas')).not.toBeInTheDocument();
    expect(screen.getByText('Físico: $30,00')).toBeInTheDocument();
    expect(within(screen.getByText('Resumen por Banco').parentElement).getByText('1.200,00 Bs')).toBeInTheDocument();
  });

  it('sin montos no hay insignia', () => {
    montarTarjeta('Zelle', 0, [], false);
    expect(screen.queryByText('Cuadrado')).not.toBeInTheDocument();
    expect(screen.getByText('Físico: $0,00')).toBeInTheDocument();
  });
});
