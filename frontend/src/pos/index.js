// What the sale counter adds to the page: the sale and history views, its
// dialogs, the exchange-rate tab, its tours and its wrapped operations.
import { DollarSign, History } from 'lucide-react';
import operaciones from './operaciones.js';
import VistaCatalogo from './estandar/VistaCatalogo.jsx';
import PanelCarritoMovil from './venta/PanelCarritoMovil.jsx';
import DialogosVenta from './venta/DialogosVenta.jsx';
import DialogoDescuento from './descuentos/DialogoDescuento.jsx';
import HistorialVentas from './historial/HistorialVentas.jsx';
import DialogoBusquedaProductos from './busqueda/DialogoBusquedaProductos.jsx';
import DialogoCobro from './cobro/DialogoCobro.jsx';
import PestanaTasa from './tasa/PestanaTasa.jsx';
import { MODULOS_GUIA } from './guia.js';

export default {
  nombre: 'pos',
  vistas: [
    {
      id: 'catalogo',
      inicial: true,
      lugar: 'pestana',
      orden: 10,
      etiqueta: ({ diseno }) => (diseno === 'estandar' ? 'Venta' : 'Catálogo'),
      completa: ({ diseno }) => diseno === 'estandar',
      Componente: VistaCatalogo,
    },
    { id: 'historial', lugar: 'gestion', orden: 10, etiqueta: 'Historial de Ventas', Icono: History, completa: true, Componente: HistorialVentas },
  ],
  dialogos: [
    { id: 'descuento', Componente: DialogoDescuento },
    { id: 'buscar', Componente: DialogoBusquedaProductos },
    { id: 'cobrar', Componente: DialogoCobro },
    { id: 'carrito', Componente: PanelCarritoMovil },
    // Always mounted: shows what the sale asks for (2x1, similar products, later buttons).
    { id: 'venta-pendientes', Componente: DialogosVenta },
  ],
  pestanasAdmin: [
    { id: 'tasa', nombre: 'Tasa de Cambio', Icono: DollarSign, orden: 50, Componente: PestanaTasa },
  ],
  modulosGuia: MODULOS_GUIA,
  operaciones,
};
