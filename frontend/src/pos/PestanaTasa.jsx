// Placeholder until the exchange-rate settings are built.
import PestanaPendiente from '../core/admin/PestanaPendiente.jsx';

export default function PestanaTasa() {
  return <PestanaPendiente titulo="Tasa de Cambio" />;
}
