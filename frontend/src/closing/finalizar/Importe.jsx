// An amount in the chosen currency: dollars, bolívares at the "bs" rate, or
// dollars with the bolívars under them when the rate is known.
import { dos, tasaBs } from './resumen.js';

export default function Importe({ x, modo, detalle, resta = false, brillo = true }) {
  const signo = resta ? '-' : '';
  const tono = brillo ? '' : 'opacity-40';
  if (modo === 'bs') return <span data-no-cubrir className={tono}>{signo}Bs {dos(x * tasaBs(detalle))}</span>;
  return (
    <span data-no-cubrir className={`inline-flex flex-col items-end ${tono}`}>
      <span>{signo}${dos(x)}</span>
      {modo === 'ambos' && Math.abs(x) > 0.004 && detalle.tasa_bcv > 1 && (
        <span className="text-xs text-slate-400">{signo}Bs {dos(x * detalle.tasa_bcv)}</span>
      )}
    </span>
  );
}
