// Placeholder until this screen is built.
import Proximamente from '../core/marco/Proximamente.jsx';

export default function CierreCaja() {
  return <Proximamente titulo="Cierre de Caja" />;
}
