// Placeholder until this dialog is built.
import DialogoProximamente from '../core/marco/DialogoProximamente.jsx';

export default function DialogoAlertasPago({ abierto, onCerrar }) {
  return <DialogoProximamente abierto={abierto} titulo="Solicitudes de Pago" onCerrar={onCerrar} />;
}
