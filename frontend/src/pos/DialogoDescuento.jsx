// Placeholder until this dialog is built.
import DialogoProximamente from '../core/marco/DialogoProximamente.jsx';

export default function DialogoDescuento({ abierto, onCerrar }) {
  return <DialogoProximamente abierto={abierto} titulo="Descuento" onCerrar={onCerrar} />;
}
