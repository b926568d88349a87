// Which screen each view shows.
import PantallaVenta from '../../pos/PantallaVenta.jsx';
import HistorialVentas from '../../pos/HistorialVentas.jsx';
import PantallaMesas from '../../orders/PantallaMesas.jsx';
import CuentasPorCobrar from '../../closing/CuentasPorCobrar.jsx';
import PantallaPropinas from '../../closing/PantallaPropinas.jsx';
import CierreCaja from '../../closing/CierreCaja.jsx';
import FinalizarDia from '../../closing/FinalizarDia.jsx';

const PANTALLAS = {
  catalogo: PantallaVenta,
  mesas: PantallaMesas,
  historial: HistorialVentas,
  deudas: CuentasPorCobrar,
  propinas: PantallaPropinas,
  cuadre: CierreCaja,
  cierres: FinalizarDia,
};

export default function ContenidoVista({ vista, ...props }) {
  const Pantalla = PANTALLAS[vista] ?? PantallaVenta;
  return <Pantalla {...props} />;
}
