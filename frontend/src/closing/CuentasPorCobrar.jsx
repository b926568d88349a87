// Placeholder until this screen is built.
import Proximamente from '../core/marco/Proximamente.jsx';

export default function CuentasPorCobrar() {
  return <Proximamente titulo="Cuentas por Cobrar" />;
}
