// Placeholder until the waiter-terminal panel is built.
import PestanaPendiente from '../core/admin/PestanaPendiente.jsx';

export default function PestanaMesero() {
  return <PestanaPendiente titulo="Terminal Mesero" />;
}
