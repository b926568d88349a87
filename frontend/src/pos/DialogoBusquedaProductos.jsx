// Placeholder until this dialog is built.
import DialogoProximamente from '../core/marco/DialogoProximamente.jsx';

export default function DialogoBusquedaProductos({ abierto, onCerrar }) {
  return <DialogoProximamente abierto={abierto} titulo="Búsqueda de Productos" onCerrar={onCerrar} />;
}
