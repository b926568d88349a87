// The count's total against the expected net, and the count's save.
import { dinero } from './figuras.js';

export default function PieVerificacion({ total, neto, children }) {
  const diferencia = total - neto;
  return (
    <section aria-label="Verificación Física Total" className="flex flex-wrap items-baseline gap-x-4 rounded-xl border border-borde bg-panel p-3">
      <h3 className="text-xs font-semibold uppercase text-suave">Verificación Física Total</h3>
      <p className="text-2xl font-bold tabular-nums">${dinero(total)}</p>
      {neto > 0 && (
        <p className={`text-sm font-semibold tabular-nums ${diferencia >= 0 ? 'text-emerald-600' : 'text-red-600'}`}>
          {diferencia >= 0 ? '+' : '-'}${dinero(Math.abs(diferencia))} de diferencia
        </p>
      )}
      {children}
    </section>
  );
}
