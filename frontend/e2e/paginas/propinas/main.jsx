// The tips screen alone over 5,000 tipped sales from a stand-in back end,
// and beside it the same 5,000 rows as a bare table filtered by hand: the
// page benchmark types into both.
import { createRoot } from 'react-dom/client';
import './estilos.css';
import { ProveedorPuente } from '../../../src/core/puente/usePuenteApp.js';
import closing from '../../../src/closing/index.js';
import PantallaPropinas from '../../../src/closing/PantallaPropinas.jsx';

const NOMBRES = ['Marta', 'Luis', 'Ángel', 'José', 'María', 'Peña', 'Núñez', 'Gómez'];
const METODOS = [['Efectivo USD'], ['Pago Móvil', 'Zelle'], ['Punto de Venta'], ['Efectivo Bs', 'Zelle']];
const facturas = Array.from({ length: 5000 }, (_, i) => {
  const metodos = METODOS[i % 4];
  return {
    id: `v${String(i).padStart(6, '0')}-0000-4000-8000-000000000000`,
    id_pos: `v${String(i).padStart(6, '0')}`,
    numero_documento: `F-${i}`,
    numero_orden: '',
    fecha_creacion: '2026-03-10T12:00:00-04:00',
    cliente_nombre: `Cliente ${NOMBRES[(i >> 1) % 8]} ${i}`,
    cajero_nombre: `${NOMBRES[i % 8]} ${NOMBRES[(i >> 3) % 8]}`,
    mesero_nombre: NOMBRES[(i >> 2) % 8],
    usuario_id: `u${i % 8}`,
    total: 5 + (i % 40),
    propina: 1 + (i % 5),
    propina_bs: (1 + (i % 5)) * 40,
    propina_efectivo_usd: i % 4 === 0 ? 1 + (i % 5) : 0,
    propina_digital_usd: i % 4 === 0 ? 0 : 1 + (i % 5),
    tasa_bcv: 40,
    metodos_pago: metodos,
    pagos: metodos.map((m, k) => ({ id: `p${i}-${k}`, tipo: m, monto: 10 })),
    es_mi_usuario: i % 8 === 0,
    es_local: true,
  };
});

window.tarvo = { App: { ObtenerPropinasCaja: async () => ({ modo: 'local', origen: 'local', advertencia: '', facturas }) } };

createRoot(document.getElementById('root')).render(
  <ProveedorPuente operaciones={closing.operaciones}>
    <PantallaPropinas tasa={40} cajero={{ id: 'u0', nombre: 'Marta Marta' }} />
  </ProveedorPuente>,
);

// The reference: the same rows' cells as plain DOM, hidden by a substring test.
const ref = document.getElementById('referencia');
const entrada = document.createElement('input');
entrada.setAttribute('aria-label', 'Referencia');
const tabla = document.createElement('table');
const normal = (t) => t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
const claves = facturas.map((f) => normal([f.numero_documento, f.cliente_nombre, f.cajero_nombre, f.mesero_nombre, f.metodos_pago.join(' ')].join(' ')));
const trs = facturas.map((f) => {
  const tr = document.createElement('tr');
  for (const v of [f.numero_documento, f.cliente_nombre, f.cajero_nombre, f.mesero_nombre, f.metodos_pago.join(', '), String(f.propina)]) {
    const td = document.createElement('td');
    td.textContent = v;
    tr.appendChild(td);
  }
  tabla.appendChild(tr);
  return tr;
});
entrada.addEventListener('input', () => {
  const q = normal(entrada.value);
  trs.forEach((tr, i) => { tr.hidden = q !== '' && !claves[i].includes(q); });
});
ref.append(entrada, tabla);
window.mostrarReferencia = () => { ref.hidden = false; document.getElementById('root').hidden = true; };
