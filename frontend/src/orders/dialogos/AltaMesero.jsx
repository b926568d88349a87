// The new-waiter dialog as the main screen opens it ('nuevoMesero'): the new
// name joins the list and becomes the sale's waiter.
import { useCallback } from 'react';
import { usePuenteApp } from '../../core/puente/usePuenteApp.js';
import DialogoNuevoMesero from './DialogoNuevoMesero.jsx';
import { useAltaMesero } from './useAltaMesero.js';

export default function AltaMesero({ abierto, onCerrar, venta, showToast }) {
  const puente = usePuenteApp();
  const alCrear = useCallback((creado, lista) => {
    venta?.acciones.fijarMeseros(lista);
    venta?.acciones.elegirMesero(creado);
    onCerrar?.();
  }, [venta, onCerrar]);
  const alta = useAltaMesero({ puente, showToast, alCrear });
  if (!abierto) return null;
  const cancelar = () => {
    alta.setNombre('');
    onCerrar?.();
  };
  return <DialogoNuevoMesero nombre={alta.nombre} onNombre={alta.setNombre} guardando={alta.guardando} onCancelar={cancelar} onGuardar={alta.crear} />;
}
