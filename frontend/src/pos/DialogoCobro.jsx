// Placeholder until this dialog is built.
import DialogoProximamente from '../core/marco/DialogoProximamente.jsx';

export default function DialogoCobro({ abierto, onCerrar }) {
  return <DialogoProximamente abierto={abierto} titulo="Cobrar" onCerrar={onCerrar} />;
}
