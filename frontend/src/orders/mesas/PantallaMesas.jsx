// The tables view: a card per open account (tables, or saved sales in
// general mode), reloaded each time the view is entered.
import { useEffect } from 'react';
import { RefreshCw } from 'lucide-react';
import { esRestaurante } from '../cuentaAbierta.js';
import TarjetaMesa from './TarjetaMesa.jsx';

function encabezado(restaurante, n) {
  if (restaurante) return `${n} ${n === 1 ? 'mesa abierta' : 'mesas abiertas'}`;
  return `${n} ${n === 1 ? 'cuenta guardada' : 'cuentas guardadas'}`;
}

// `cuenta`: the open-account actions bound by the main screen.
export default function PantallaMesas({ rubro, cuentasAbiertas = [], cuenta, onVerDetalle }) {
  const restaurante = esRestaurante(rubro);
  const recargar = cuenta?.recargarCuentas;
  useEffect(() => { recargar?.(); }, [recargar]);
  const ahora = Date.now();
  return (
    <section aria-label={restaurante ? 'Mesas' : 'Ventas Guardadas'} className="flex flex-col gap-4 p-4">
      <header className="flex items-center justify-between gap-2">
        <h2 className="text-xl font-bold">{encabezado(restaurante, cuentasAbiertas.length)}</h2>
        <button type="button" onClick={() => recargar?.()} className="min-h-11 rounded-xl border border-borde px-3 text-sm font-semibold">
          <RefreshCw size={14} className="mr-1 inline" />Actualizar
        </button>
      </header>
      {cuentasAbiertas.length === 0 ? (
        <div className="py-16 text-center text-suave">
          <p className="text-lg font-semibold">{restaurante ? 'No hay mesas abiertas' : 'No hay ventas guardadas'}</p>
          <p className="mt-1 text-sm">{restaurante
            ? 'Las comandas del mesero aparecerán aquí automáticamente.'
            : 'Las órdenes pendientes y ventas guardadas aparecerán aquí para cobrarlas.'}</p>
        </div>
      ) : (
        <ul aria-label="Cuentas abiertas" className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3">
          {cuentasAbiertas.map((c) => (
            <TarjetaMesa
              key={c.id}
              cuenta={c}
              rubro={rubro}
              ahora={ahora}
              onAbrir={(x) => cuenta?.abrir(x)}
              onLiberar={(x) => cuenta?.liberar(x)}
              onVerDetalle={(x) => onVerDetalle?.(x)}
              onAnular={(x) => cuenta?.anular(x)}
              onReimprimir={(x) => cuenta?.reimprimir(x)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
