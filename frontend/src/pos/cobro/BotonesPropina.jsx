// The tip of a restaurant sale: 5, 8 or 12 % of the total (pressed again,
// back to none) or any amount typed.
import CampoNumerico from '../../core/campos/CampoNumerico.jsx';
import { montoPropina, PORCENTAJES_PROPINA, propinaActiva } from './importes.js';
import { dos } from '../venta/formato.js';

export default function BotonesPropina({ total, propina, onPropina }) {
  const montos = PORCENTAJES_PROPINA.map((p) => ({ p, monto: montoPropina(total, p) }));
  const deBoton = montos.some(({ monto }) => propinaActiva(propina, monto));
  const mostrado = propina > 0 && !deBoton ? String(propina) : '';
  return (
    <fieldset className="flex items-center gap-2">
      <legend className="mb-1 text-xs font-semibold text-suave">Propina</legend>
      {montos.map(({ p, monto }) => {
        const activo = propinaActiva(propina, monto);
        return (
          <button key={p} type="button" aria-pressed={activo} onClick={() => onPropina(activo ? 0 : monto)}
            className={`min-h-11 flex-1 rounded-lg px-2 py-1 text-sm font-semibold ${activo ? 'bg-indigo-600 text-white' : 'border border-borde bg-elevado'}`}>
            <span className="block">{p}%</span>
            <span className="block text-[11px]">${dos(monto)}</span>
          </button>
        );
      })}
      <CampoNumerico aria-label="Propina (otro monto)" placeholder="Otro" value={mostrado}
        onValueChange={(t) => { if (t !== mostrado) onPropina(t); }} className="min-h-11 w-24 rounded-lg border border-borde bg-pozo px-2 py-1 text-sm" />
    </fieldset>
  );
}
