// The cart's removals as the open account sees them: an unsent line that
// left is cancelled in the stored account; a sent one asks for the quantity
// and reason, then goes to the kitchen as a cancellation ticket.
import { useEffect, useRef } from 'react';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import { useEnExclusiva } from '../../core/comun/useEnExclusiva.js';
import { claveLinea } from '../../pos/descuentos/totales.js';
import { etiquetaVenta } from '../../pos/cobro/finalizar.js';
import DialogoCancelarProducto from './DialogoCancelarProducto.jsx';
import { avisarLineaQuitada, cancelarEnProduccion, nombreMesero } from './cancelacion.js';

export default function CancelacionesCarrito({ abierto, onCerrar, venta, cajero, rubro, showToast }) {
  const puente = usePuenteApp();
  const { enExclusiva } = useEnExclusiva();
  const estado = venta?.estado;
  const quitada = estado?.lineaQuitada;
  const atendida = useRef(null);

  useEffect(() => {
    if (!quitada || atendida.current === quitada) return;
    atendida.current = quitada;
    venta.acciones.olvidarLineaQuitada();
    avisarLineaQuitada(puente, { cuentaId: quitada.cuentaId, linea: quitada.linea, cajero });
  }, [quitada, venta, puente, cajero]);

  if (!abierto || !estado?.cancelacionPara) return null;
  const clave = estado.cancelacionPara;
  const linea = estado.carrito.find((l) => claveLinea(l) === clave);
  if (!linea) return null;

  const volver = () => {
    venta.acciones.cerrarCancelacion();
    onCerrar?.();
  };
  const confirmar = (cantidad, razon) => enExclusiva(async () => {
    const datos = {
      cuentaId: estado.ordenId,
      nombreCuenta: etiquetaVenta(estado, rubro === 'restaurante'),
      mesero: nombreMesero(estado),
      cajero,
      linea,
      cantidad,
      razon,
    };
    venta.acciones.cancelarCantidad(clave, cantidad);
    onCerrar?.();
    showToast?.(await cancelarEnProduccion(puente, datos), 'success');
  });

  return <DialogoCancelarProducto key={clave} linea={linea} onVolver={volver} onConfirmar={confirmar} />;
}
