// Placeholder until this dialog is built.
import DialogoProximamente from '../core/marco/DialogoProximamente.jsx';

export default function PanelCarritoMovil({ abierto, onCerrar }) {
  return <DialogoProximamente abierto={abierto} titulo="Carrito" onCerrar={onCerrar} />;
}
