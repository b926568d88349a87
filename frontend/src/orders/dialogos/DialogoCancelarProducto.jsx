// Cancelling a line the kitchen already received: how many, and why (the
// reason goes on the cancellation ticket, so it is required).
import { useState } from 'react';
import Capa from '../../pos/dialogos/Capa.jsx';
import { dos } from '../../pos/venta/formato.js';
import { recortar } from '../../core/texto/texto.js';

export default function DialogoCancelarProducto({ linea, pendiente = false, onVolver, onConfirmar }) {
  const maximo = Math.max(1, Number(linea.cantidad) || 1);
  const [cantidad, setCantidad] = useState(maximo);
  const [razon, setRazon] = useState('');
  const sinRazon = recortar(razon) === '';
  const paso = 'min-h-11 min-w-11 rounded-lg border border-borde bg-elevado text-lg font-bold disabled:opacity-40';
  const pie = (
    <>
      <button type="button" onClick={onVolver} className="min-h-11 rounded-xl border border-borde bg-elevado px-4 py-2 text-sm font-semibold">Volver</button>
      <button type="button" disabled={sinRazon || pendiente} onClick={() => onConfirmar(cantidad, recortar(razon))}
        className="min-h-11 rounded-xl bg-red-600 px-4 py-2 text-sm font-bold text-white disabled:opacity-50">Confirmar Cancelación</button>
    </>
  );
  return (
    <Capa titulo="Cancelar Producto" onCerrar={onVolver} ancho="max-w-md" pie={pie}>
      <div className="space-y-4">
        <div className="flex items-start justify-between gap-2 rounded-xl border border-borde bg-elevado p-3">
          <div>
            <p className="font-semibold">{linea.nombre}</p>
            <p className="text-xs text-suave">Precio: ${dos(linea.precio_unitario)} USD</p>
          </div>
          <span className="rounded bg-amber-500/15 px-1.5 text-[10px] font-bold text-amber-500">Enviado</span>
        </div>
        {maximo > 1 && (
          <div className="flex items-center justify-between gap-2">
            <span className="text-sm font-semibold">Cantidad a cancelar:</span>
            <div className="flex items-center gap-2">
              <button type="button" aria-label="-" disabled={cantidad <= 1} onClick={() => setCantidad((c) => Math.max(1, c - 1))} className={paso}>-</button>
              <span className="min-w-8 text-center text-lg font-bold" data-testid="cantidad-cancelar">{cantidad}</span>
              <button type="button" aria-label="+" disabled={cantidad >= maximo} onClick={() => setCantidad((c) => Math.min(maximo, c + 1))} className={paso}>+</button>
            </div>
          </div>
        )}
        <label className="block space-y-1">
          <span className="text-sm font-semibold">Razón / Motivo de Cancelación <span className="text-xs text-red-500">* Obligatorio escribirlo</span></span>
          <input type="text" autoFocus value={razon} onChange={(e) => setRazon(e.target.value)}
            placeholder="Escribe la razón detallada de la cancelación..."
            className="w-full rounded-xl border border-borde bg-pozo px-3 py-2 text-sm outline-none focus:border-red-500" />
        </label>
        <p className="rounded-xl bg-amber-500/10 p-3 text-xs text-amber-600">⚠️ Se imprimirá un ticket de cancelación en la estación de producción para no preparar este producto.</p>
      </div>
    </Capa>
  );
}
