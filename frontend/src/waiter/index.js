// What the waiter devices add to the page: the payment-alerts dialog, the
// waiter-terminal tab (with the module's on/off light), the main screen's
// link to the waiters (their events and the realtime channel) and the
// wrapped rest-mode and live-order operations.
import { Smartphone } from 'lucide-react';
import operaciones from './operaciones.js';
import DialogoAlertasPago from './DialogoAlertasPago.jsx';
import PestanaMesero from './PestanaMesero.jsx';
import { useEnlaceMeseros } from './useEnlaceMeseros.js';

export default {
  nombre: 'waiter',
  dialogos: [
    { id: 'alertas', Componente: DialogoAlertasPago },
  ],
  pestanasAdmin: [
    {
      id: 'mesero',
      nombre: 'Terminal Mesero',
      Icono: Smartphone,
      orden: 40,
      Componente: PestanaMesero,
      // On unless the settings say otherwise.
      indicador: (ajustes) => ajustes?.modulo_mesero_activo !== false,
    },
  ],
  enlaces: [useEnlaceMeseros],
  operaciones,
};
