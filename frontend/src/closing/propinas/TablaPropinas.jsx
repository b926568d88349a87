// "Detalle por Factura": the narrowed sales, a hundred at a time, with the
// main screen's detail and payment editor per row.
import { Eye, Pencil } from 'lucide-react';
import { formatearFechaHora } from '../../core/fechas/index.js';
import { usePorPartes } from '../../core/comun/usePorPartes.js';
import { esEfectivo, montoBs, nombreCajero, ticket } from './figuras.js';
import { dinero, plural } from './formato.js';

const FORMATO = { day: '2-digit', month: '2-digit', year: '2-digit', hour: '2-digit', minute: '2-digit', hour12: true };

function Chip({ metodo }) {
  const efectivo = esEfectivo(metodo);
  return (
    <span className={`rounded px-1.5 py-0.5 text-xs ${efectivo ? 'bg-emerald-600/20 text-emerald-500' : 'bg-sky-600/20 text-sky-500'}`}>
      {metodo}
    </span>
  );
}

// Rows in sight at 1024 × 768 and some more: the screen's first frame.
const PRIMERAS_FILAS = 24;

export default function TablaPropinas({ filas, total, esMia, tasa, onVerDetalle, onEditar, onMas }) {
  const dibujadas = usePorPartes(filas.length, PRIMERAS_FILAS);
  return (
    <section data-tour="propinas-tabla" className="flex min-h-0 flex-1 flex-col rounded-xl border border-borde bg-panel">
      <header className="flex flex-wrap items-baseline gap-2 border-b border-borde px-3 py-2">
        <h3 className="font-bold">Detalle por Factura</h3>
        <span className="text-sm text-suave">({total} encontrada{plural(total, '', 's')})</span>
        <span className="ml-auto text-xs text-suave">Lectura indexada solo de ventas con propina (sin tope de 1,000 filas)</span>
      </header>
      <div className="min-h-0 flex-1 overflow-auto">
        <table className="w-full text-sm">
          <thead className="sticky top-0 bg-panel text-left text-xs uppercase text-suave">
            <tr>
              {['Fecha', 'Ticket / Cliente', 'Cajero', 'Mesero', 'Métodos de Pago', 'Consumo', 'Propina', 'Acciones'].map((c) => (
                <th key={c} className="px-2 py-1.5 font-semibold">{c}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {filas.length === 0 && (
              <tr>
                <td colSpan={8} className="px-2 py-6 text-center text-suave">No hay registros para mostrar en esta tabla.</td>
              </tr>
            )}
            {filas.slice(0, dibujadas).map((f, i) => (
              <tr key={`${f.id}-${i}`} className="border-t border-borde" onDoubleClick={() => onVerDetalle(f)}>
                <td className="px-2 py-1 whitespace-nowrap">{formatearFechaHora(f.fecha_creacion, 'America/Caracas', FORMATO)}</td>
                <td className="px-2 py-1">
                  <p className="font-semibold">#{ticket(f)}</p>
                  <p className="text-xs text-suave">{f.cliente_nombre || f.nombre_eventual || 'Venta Rápida'}</p>
                </td>
                <td className="px-2 py-1">
                  {nombreCajero(f) || 'Cajero POS'}
                  {esMia(f) && <span className="ml-1 rounded bg-indigo-600 px-1 text-xs text-white">Tú</span>}
                </td>
                <td className="px-2 py-1">{f.mesero_nombre.trim() || '-'}</td>
                <td className="px-2 py-1">
                  <div className="flex flex-wrap gap-1">
                    {f.metodos_pago.length ? f.metodos_pago.map((m) => <Chip key={m} metodo={m} />) : <Chip metodo="Sin método" />}
                  </div>
                </td>
                <td className="px-2 py-1 whitespace-nowrap tabular-nums">{dinero(f.total)} USD</td>
                <td className="px-2 py-1 whitespace-nowrap tabular-nums">
                  <p className="font-semibold text-emerald-500">+{dinero(f.propina)} USD</p>
                  <p className="text-xs text-suave">Bs {dinero(montoBs(f, tasa))}</p>
                </td>
                <td className="px-2 py-1">
                  <div className="flex gap-1">
                    <button type="button" data-no-cubrir title="Ver detalle de factura" aria-label="Ver detalle de factura" className="inline-flex h-11 w-11 items-center justify-center rounded-lg border border-borde" onClick={() => onVerDetalle(f)}>
                      <Eye size={16} aria-hidden="true" />
                    </button>
                    <button type="button" data-no-cubrir title="Editar propina o métodos de pago" aria-label="Editar propina o métodos de pago" className="inline-flex h-11 w-11 items-center justify-center rounded-lg border border-borde" onClick={() => onEditar(f)}>
                      <Pencil size={16} aria-hidden="true" />
                    </button>
                  </div>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {filas.length < total && (
          <div className="flex items-center justify-center gap-3 border-t border-borde p-2 text-sm text-suave">
            <span>Mostrando {filas.length} de {total} facturas con propina</span>
            <button type="button" className="h-11 rounded-lg border border-borde px-3 font-semibold" onClick={onMas}>Cargar 100 más</button>
          </div>
        )}
      </div>
    </section>
  );
}
