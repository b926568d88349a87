// What the frame's F6 and F8 do while a face of the counter is on screen.
import { useEffect } from 'react';

export function ponerEnEspera(venta) {
  if (venta.leer().carrito.length === 0) venta.acciones.nuevaVenta();
  else venta.acciones.avisarProximamente('Guardar venta en espera');
}

// `cuenta`: the open-account actions, when the tables are there to park in.
export function useAccionesMarco(accionesMarco, venta, cuenta) {
  const { acciones } = venta;
  useEffect(() => {
    if (!accionesMarco) return undefined;
    accionesMarco.current = {
      enfocarCliente: acciones.enfocarCliente,
      ponerEnEspera: () => (cuenta ? cuenta.ponerEnEspera() : ponerEnEspera(venta)),
    };
    return () => { accionesMarco.current = {}; };
  }, [accionesMarco, acciones, venta, cuenta]);
}
