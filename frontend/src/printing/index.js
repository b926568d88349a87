// What ticket printing adds to the page: the printers tab, its tour and its
// wrapped operations.
import { Printer } from 'lucide-react';
import operaciones from './operaciones.js';
import PantallaImpresoras from './PantallaImpresoras.jsx';
import { MODULOS_GUIA } from './guia.js';

export default {
  nombre: 'printing',
  pestanasAdmin: [
    // While this tab shows, the tour explains the printers.
    { id: 'impresoras', nombre: 'Impresoras', Icono: Printer, orden: 30, Componente: PantallaImpresoras, guia: 'impresoras' },
  ],
  modulosGuia: MODULOS_GUIA,
  operaciones,
};
