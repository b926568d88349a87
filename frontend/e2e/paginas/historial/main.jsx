// The history screen alone over 1,000 sales from a stand-in back end, and
// beside it the same 1,000 rows as a bare table filtered by hand: the page
// benchmark types into both.
import { createRoot } from 'react-dom/client';
import './estilos.css';
import { ProveedorPuente } from '../../../src/core/puente/usePuenteApp.js';
import pos from '../../../src/pos/index.js';
import HistorialVentas from '../../../src/pos/historial/HistorialVentas.jsx';

const NOMBRES = ['Marta', 'Luis', 'Ángel', 'José', 'María', 'Peña', 'Núñez', 'Gómez'];
const METODOS = [['Efectivo USD'], ['Pago Móvil', 'Zelle'], ['Punto de Venta'], []];
const filas = Array.from({ length: 1000 }, (_, i) => ({
  id: `v${String(i).padStart(6, '0')}-0000-4000-8000-000000000000`,
  numero_documento: `F-${i}`,
  cajero_nombre: `${NOMBRES[i % 8]} ${NOMBRES[(i >> 3) % 8]}`,
  nombre_eventual: `Cliente ${NOMBRES[(i >> 1) % 8]} ${i}`,
  metodos_pago: METODOS[i % 4],
  total: 5 + (i % 40),
  propina: i % 7 === 0 ? 1 : 0,
  descuento: i % 11 === 0 ? 0.5 : 0,
  tasa_bcv: 40,
  estado_activo: i % 13 !== 0,
  fecha_creacion: '2026-03-10T12:00:00-04:00',
}));

window.tarvo = { App: { ObtenerHistorialVentas: async () => filas, BuscarHistorialVentas: async () => [] } };

createRoot(document.getElementById('root')).render(
  <ProveedorPuente operaciones={pos.operaciones}>
    <HistorialVentas zonaHoraria="America/Caracas" tasa={40} />
  </ProveedorPuente>,
);

// The reference: the same rows' cells as plain DOM, hidden by a substring test.
const ref = document.getElementById('referencia');
const entrada = document.createElement('input');
entrada.setAttribute('aria-label', 'Referencia');
const tabla = document.createElement('table');
const claves = filas.map((f) => f.cajero_nombre.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase());
const trs = filas.map((f) => {
  const tr = document.createElement('tr');
  for (const v of [f.id.slice(0, 8), f.cajero_nombre, f.nombre_eventual, f.metodos_pago.join(', '), String(f.total)]) {
    const td = document.createElement('td');
    td.textContent = v;
    tr.appendChild(td);
  }
  tabla.appendChild(tr);
  return tr;
});
entrada.addEventListener('input', () => {
  const q = entrada.value.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
  trs.forEach((tr, i) => { tr.hidden = q !== '' && !claves[i].includes(q); });
});
ref.append(entrada, tabla);
window.mostrarReferencia = () => { ref.hidden = false; document.getElementById('root').hidden = true; };
