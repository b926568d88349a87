// The counter's dialogs that open while the sale asks for them: the 2x1
// promotion, the similar-product picker, the line's note and the buttons
// whose screens come with later modules.
import DialogoProximamente from '../../core/marco/DialogoProximamente.jsx';
import DialogoPromo2x1 from '../promo/DialogoPromo2x1.jsx';
import DialogoSimilares from '../busqueda/DialogoSimilares.jsx';
import DialogoNota from '../busqueda/DialogoNota.jsx';

export default function DialogosVenta({ venta }) {
  if (!venta) return null;
  const { estado, acciones } = venta;
  if (estado.promo2x1) {
    return <DialogoPromo2x1 abierto catalogo={estado.catalogo} tasa={venta.tasa} onCerrar={acciones.cerrarPromocion} onConfirmar={acciones.agregarPromocion} />;
  }
  if (estado.similaresPara) return <DialogoSimilares venta={venta} />;
  if (estado.notaPara) return <DialogoNota venta={venta} />;
  if (estado.proximamente) return <DialogoProximamente abierto titulo={estado.proximamente} onCerrar={acciones.cerrarProximamente} />;
  return null;
}
