// The main screen's views: two header tabs, the rest from the side menu.

export const VISTAS_MENU = [
  { id: 'historial', etiqueta: 'Historial de Ventas' },
  { id: 'deudas', etiqueta: 'Cuentas por Cobrar' },
  { id: 'propinas', etiqueta: 'Propinas' },
  { id: 'cuadre', etiqueta: 'Cierre de Caja' },
];

export const CLAVE_RUBRO = 'tarvo_pos_rubro';

export function leerRubro(win = window) {
  let v = null;
  try { v = win.localStorage.getItem(CLAVE_RUBRO); } catch { /* storage off */ }
  return v === 'general' ? 'general' : 'restaurante';
}

export function pestanasCabecera({ diseno, rubro }) {
  return [
    { id: 'catalogo', etiqueta: diseno === 'estandar' ? 'Venta' : 'Catálogo' },
    { id: 'mesas', etiqueta: rubro === 'restaurante' ? 'Mesas' : 'Ventas Guardadas' },
  ];
}

// Full-bleed views: no inner spacing, the header on a bar of its own.
export function vistaAPantallaCompleta(vista, diseno) {
  return vista === 'historial' || vista === 'propinas' || (vista === 'catalogo' && diseno === 'estandar');
}
