// Placeholder until this dialog is built.
import DialogoProximamente from '../marco/DialogoProximamente.jsx';

export default function GuiaInteractiva({ abierto, onCerrar }) {
  return <DialogoProximamente abierto={abierto} titulo="Guía interactiva" onCerrar={onCerrar} />;
}
