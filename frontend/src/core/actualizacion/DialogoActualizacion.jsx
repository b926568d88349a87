// Placeholder until this dialog is built.
import DialogoProximamente from '../marco/DialogoProximamente.jsx';

export default function DialogoActualizacion({ abierto, onCerrar }) {
  return <DialogoProximamente abierto={abierto} titulo="Actualización Disponible" onCerrar={onCerrar} />;
}
