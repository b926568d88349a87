// Placeholder until this screen is built.
import Proximamente from '../core/marco/Proximamente.jsx';

export default function HistorialVentas() {
  return <Proximamente titulo="Historial de Ventas" />;
}
