// Placeholder until the printer settings are built.
import PestanaPendiente from '../core/admin/PestanaPendiente.jsx';

export default function PestanaImpresoras() {
  return <PestanaPendiente titulo="Impresoras" />;
}
