// What the system expects in all: the day's sales less the branch's expenses.
import { memo } from 'react';
import { dinero } from './figuras.js';

function NetoEsperado({ neto, gastos, ventas }) {
  return (
    <section aria-label="Neto Esperado Sistema" className="rounded-xl border border-borde bg-panel p-3">
      <h3 className="text-xs font-semibold uppercase text-suave">Neto Esperado Sistema</h3>
      <p className="text-2xl font-bold tabular-nums">${dinero(neto)}</p>
      {gastos > 0 && (
        <p className="text-sm text-suave tabular-nums">Ventas ${dinero(ventas)} - Gastos ${dinero(gastos)}</p>
      )}
    </section>
  );
}

export default memo(NetoEsperado);
