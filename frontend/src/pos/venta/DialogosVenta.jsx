// The counter's dialogs that later modules bring (the 2x1 promotion, the
// similar-product picker, the open-account buttons): their placeholder
// while the sale says one is wanted.
import DialogoProximamente from '../../core/marco/DialogoProximamente.jsx';

export default function DialogosVenta({ venta }) {
  if (!venta) return null;
  const { estado, acciones } = venta;
  if (estado.promo2x1) return <DialogoProximamente abierto titulo="Promo 2x1 Cócteles" onCerrar={acciones.cerrarPromocion} />;
  if (estado.similaresPara) return <DialogoProximamente abierto titulo="Productos similares" onCerrar={acciones.cerrarSimilares} />;
  if (estado.proximamente) return <DialogoProximamente abierto titulo={estado.proximamente} onCerrar={acciones.cerrarProximamente} />;
  return null;
}
