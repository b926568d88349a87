// The header's collaboration badge, shown only while the channel is joined.
import { Users, Wifi } from 'lucide-react';
import { insigniaColaboracion } from './useCajaSync.js';

export default function InsigniaColaboracion({ estado, presentes }) {
  const insignia = insigniaColaboracion(estado, presentes);
  if (!insignia) return null;
  const Icono = presentes > 1 ? Users : Wifi;
  return (
    <span title={insignia.pista || undefined}
      className="inline-flex items-center gap-1 rounded-full bg-emerald-100 px-3 py-1 text-xs font-bold text-emerald-800">
      <Icono className="h-3.5 w-3.5" aria-hidden="true" />{insignia.texto}
    </span>
  );
}
