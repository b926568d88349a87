// Opening the discount dialog: nothing with an empty cart, and a manager's
// approval first unless the cashier is an administrator. Asked here once;
// the dialog itself never asks.
import { solicitarAprobacionGerente } from '../../core/aprobacion/solicitarAprobacionGerente.js';

// `peticion`: {} for the whole order, {ambito: 'unitario', clave} for a line.
export function pedirDescuento({ venta, rol, abrir, peticion = {} }) {
  if (!venta.leer().carrito.length) return;
  const abrirYa = () => {
    venta.actualizar((s) => ({ ...s, peticionDescuento: peticion }));
    abrir();
  };
  if (rol === 'ADMIN') abrirYa();
  else solicitarAprobacionGerente('Aplicar descuento').then(abrirYa);
}
