// Placeholder until this screen is built.
import Proximamente from '../core/marco/Proximamente.jsx';

export default function FinalizarDia() {
  return <Proximamente titulo="Finalizar Día" />;
}
