// What open accounts and kitchen stations add to the page: the tables view,
// its tour, the printer screen's station tab and the wrapped operations of
// stations, waiters and open accounts, the cart's line cancellation and the
// new-waiter dialog, and the waiter removal the waiter-device panel asks for.
import operaciones from './operaciones.js';
import PantallaMesas from './mesas/PantallaMesas.jsx';
import PestanaEstaciones from './estaciones/PestanaEstaciones.jsx';
import { MODULOS_GUIA } from './guia.js';
import AltaMesero from './dialogos/AltaMesero.jsx';
import CancelacionesCarrito from './dialogos/CancelacionesCarrito.jsx';
import { retirarMesero } from './dialogos/meseros.js';

export default {
  nombre: 'orders',
  vistas: [
    {
      id: 'mesas',
      lugar: 'pestana',
      orden: 20,
      etiqueta: ({ rubro }) => (rubro === 'restaurante' ? 'Mesas' : 'Ventas Guardadas'),
      insignia: ({ cuentasAbiertas }) => (cuentasAbiertas > 0 ? { valor: cuentasAbiertas, etiqueta: `${cuentasAbiertas} cuentas abiertas` } : null),
      Componente: PantallaMesas,
    },
  ],
  dialogos: [
    { id: 'cancelarLinea', Componente: CancelacionesCarrito },
    { id: 'nuevoMesero', Componente: AltaMesero },
  ],
  acciones: { retirarMesero },
  pestanas: [{ pantalla: 'impresoras', id: 'estaciones', Componente: PestanaEstaciones }],
  modulosGuia: MODULOS_GUIA,
  operaciones,
};
