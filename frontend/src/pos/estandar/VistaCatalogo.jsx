// The view "catalogo": the keyboard layout in the mode "estandar", the
// product grid otherwise.
import PantallaVenta from '../venta/PantallaVenta.jsx';
import ModoEstandar from './ModoEstandar.jsx';

export default function VistaCatalogo(props) {
  return props.diseno === 'estandar' ? <ModoEstandar {...props} /> : <PantallaVenta {...props} />;
}
