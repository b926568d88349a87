// The header's mark while the branch cloud is out of reach: the screen
// shows this till's figures, and the other tills' sales join when the cloud
// answers. Nothing while it answers, or before it had a second to.
import { CloudOff } from 'lucide-react';

export const TEXTO_SIN_NUBE = 'Sin conexión con la nube';
export const PISTA_SIN_NUBE = 'Se muestran los datos de esta caja; las ventas de las otras cajas se suman cuando la nube responda.';

export const nubeFuera = (estado) => estado === 'sin-respuesta' || estado === 'sin-conexion';

export default function InsigniaNube({ estado }) {
  if (!nubeFuera(estado)) return null;
  return (
    <span role="status" title={PISTA_SIN_NUBE}
      className="inline-flex items-center gap-1 rounded-full bg-amber-100 px-3 py-1 text-xs font-bold text-amber-900">
      <CloudOff className="h-3.5 w-3.5" aria-hidden="true" />{TEXTO_SIN_NUBE}
    </span>
  );
}
