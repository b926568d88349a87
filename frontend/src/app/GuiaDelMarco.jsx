// The frame's guided tour, with its watch of the open layers: a layer that
// opens or closes redraws only this, not the whole frame.
import { useCapaModalAbierta } from '../core/marco/capas.js';
import GuiaInteractiva from '../core/tour/GuiaInteractiva.jsx';

// `guiaAdmin`: the administration tab's tour module, when that window is open.
export default function GuiaDelMarco({ guiaAdmin, ...props }) {
  // The tour waits behind any open layer, except that it explains the
  // administration window's tabs over that window.
  const capaAbierta = useCapaModalAbierta(guiaAdmin != null);
  // The invitation never shows over a window or dialog, that one included:
  // the administration window is known open at once, before the document's
  // watch sees its layer.
  const ventanaAbierta = useCapaModalAbierta(false) || guiaAdmin != null;
  const capaGuia = guiaAdmin ? { '--capa-guia': 'calc(var(--capa-dialogo) + 1)' } : undefined;
  return (
    <div className="contents" style={capaGuia}>
      <GuiaInteractiva {...props} enEspera={capaAbierta} sinInvitacion={ventanaAbierta} modulo={guiaAdmin ?? props.modulo} />
    </div>
  );
}
