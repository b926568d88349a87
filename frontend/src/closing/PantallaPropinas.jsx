// Placeholder until this screen is built.
import Proximamente from '../core/marco/Proximamente.jsx';

export default function PantallaPropinas() {
  return <Proximamente titulo="Liquidación de Propinas" />;
}
