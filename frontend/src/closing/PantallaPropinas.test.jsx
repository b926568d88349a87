import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { format } from 'date-fns';
import { ProveedorPuente } from '../core/puente/usePuenteApp.js';
import closing from './index.js';
import PantallaPropinas, { TEXTO_CONSULTANDO_SEDE, TEXTO_SIN_MODULO } from './PantallaPropinas.jsx';

const factura = (i, extra = {}) => ({
  id: `venta-${String(i).padStart(4, '0')}`, id_pos: `venta-${String(i).padStart(4, '0')}`, numero_documento: `T-${i}`,
  fecha_creacion: '2026-03-01T12:00:00-04:00', cliente_nombre: `Cliente ${i}`, cajero_nombre: 'Marta', cajero: 'Marta',
  usuario_id: 'u1', mesero_nombre: '', total: 10, propina: 1, propina_bs: 40, propina_efectivo_usd: 1,
  propina_digital_usd: 0, tasa_bcv: 40, metodos_pago: ['Efectivo USD'], pagos: [{ id: `p${i}`, tipo: 'Efectivo USD', monto: 10 }],
  es_mi_usuario: false, es_local: true, ...extra,
});

const reporte = (extra = {}) => ({
  modo: 'local', origen: 'local', advertencia: '', usuario_activo_id: '', usuario_activo_nombre: '',
  facturas: [factura(1), factura(2, { id: 'nube-2', es_local: false, cajero_nombre: 'Caja 2', usuario_id: '', propina: 3, propina_efectivo_usd: 0, propina_digital_usd: 3, metodos_pago: ['Zelle'], pagos: [{ id: 'z', tipo: 'Zelle', monto: 10 }] })],
  ...extra,
});

let App;
beforeEach(() => {
  App = { ObtenerPropinasCaja: vi.fn(async () => reporte()) };
  window.tarvo = { App };
});
afterEach(() => {
  cleanup();
  delete window.tarvo;
  vi.restoreAllMocks();
});

const montar = (props = {}) => {
  const vista = (p) => (
    <ProveedorPuente operaciones={closing.operaciones}>
      <PantallaPropinas tasa={40} {...p} />
    </ProveedorPuente>
  );
  const r = render(vista(props));
  return { ...r, volver: (p) => r.rerender(vista({ ...props, ...p })) };
};
const hoy = format(new Date(), 'yyyy-MM-dd');
const tarjeta = (titulo) => screen.getByText(titulo).closest('section');

describe('PantallaPropinas', () => {
  it('carga una vez las propinas de hoy de esta caja y las muestra', async () => {
    montar({ cajero: { id: 'u1', nombre: 'Marta' } });
    await screen.findByText('#T-1');
    expect(App.ObtenerPropinasCaja).toHaveBeenCalledTimes(1);
    expect(App.ObtenerPropinasCaja).toHaveBeenCalledWith('local', hoy, hoy);
    expect(within(tarjeta('Total Propinas')).getByText('$4,00')).toBeInTheDocument();
    expect(within(tarjeta('Efectivo en Caja')).getByText('25% en dinero físico')).toBeInTheDocument();
    expect(within(tarjeta('Caja: Marta')).getByText('1 venta')).toBeInTheDocument();
    expect(screen.getByText('(2 encontradas)')).toBeInTheDocument();
  });

  it('"Todas las cajas" recarga con la sede y muestra la advertencia del respaldo', async () => {
    const user = userEvent.setup();
    montar();
    await screen.findByText('#T-1');
    const aviso = 'Sin conexión estable con la nube. Se muestran únicamente las propinas de esta caja.';
    App.ObtenerPropinasCaja.mockImplementation(async (modo) => (modo === 'sede' ? reporte({ origen: 'local_fallback', advertencia: aviso }) : reporte()));
    await user.click(screen.getByRole('button', { name: 'Todas las cajas' }));
    await screen.findByText(aviso);
    expect(App.ObtenerPropinasCaja).toHaveBeenCalledWith('sede', hoy, hoy);
    expect(screen.getByText('#T-1')).toBeInTheDocument();
    expect(screen.queryByText(TEXTO_CONSULTANDO_SEDE)).not.toBeInTheDocument();
  });

  it('"Todas las cajas" muestra enseguida las de esta caja mientras la nube tarda, y luego las de la sede', async () => {
    const user = userEvent.setup();
    montar();
    await screen.findByText('#T-1');
    let soltar;
    App.ObtenerPropinasCaja.mockImplementation((modo) => (modo === 'sede'
      ? new Promise((r) => { soltar = () => r(reporte({ modo: 'sede', origen: 'sede_rpc', facturas: [factura(7, { numero_documento: 'T-7', es_local: false })] })); })
      : Promise.resolve(reporte())));
    await user.click(screen.getByRole('button', { name: 'Todas las cajas' }));
    expect(await screen.findByText(TEXTO_CONSULTANDO_SEDE)).toBeInTheDocument();
    expect(screen.getByText('#T-1')).toBeInTheDocument();
    soltar();
    expect(await screen.findByText('#T-7')).toBeInTheDocument();
    expect(screen.queryByText('#T-1')).not.toBeInTheDocument();
    expect(screen.queryByText(TEXTO_CONSULTANDO_SEDE)).not.toBeInTheDocument();
  });

  it('sin usuario activo no hay "Mi Caja" en la cabecera y la cuarta tarjeta se llama Mi Caja', async () => {
    montar();
    await screen.findByText('#T-1');
    expect(screen.queryByRole('button', { name: 'Mi Caja' })).toBeNull();
    expect(tarjeta('Mi Caja')).toBeInTheDocument();
  });

  it('con el usuario del informe aparece "Mi Caja" y estrecha a mis ventas', async () => {
    const user = userEvent.setup();
    App.ObtenerPropinasCaja.mockResolvedValue(reporte({ usuario_activo_id: 'u1', usuario_activo_nombre: 'Marta' }));
    montar();
    await screen.findByText('#T-2');
    await user.click(screen.getByRole('button', { name: 'Mi Caja' }));
    expect(screen.queryByText('#T-2')).toBeNull();
    expect(screen.getByText('#T-1')).toBeInTheDocument();
  });

  it('recarga cuando crece refreshKey', async () => {
    const { volver } = montar({ refreshKey: 0 });
    await screen.findByText('#T-1');
    volver({ refreshKey: 1 });
    await waitFor(() => expect(App.ObtenerPropinasCaja).toHaveBeenCalledTimes(2));
  });

  it('muestra 100 filas y "Cargar 100 más" añade otras 100', async () => {
    const user = userEvent.setup();
    App.ObtenerPropinasCaja.mockResolvedValue(reporte({ facturas: Array.from({ length: 250 }, (_, i) => factura(i)) }));
    montar();
    await screen.findByText('Mostrando 100 de 250 facturas con propina');
    await user.click(screen.getByRole('button', { name: 'Cargar 100 más' }));
    expect(screen.getByText('Mostrando 200 de 250 facturas con propina')).toBeInTheDocument();
    await user.click(screen.getByPlaceholderText('Buscar ticket, cliente, cajero o mesero...'));
    await user.paste('cliente 1');
    expect(screen.getByText('Mostrando 100 de 111 facturas con propina')).toBeInTheDocument();
  });

  it('las acciones de la fila llaman al detalle y al editor con el id de esta caja', async () => {
    const user = userEvent.setup();
    const onVerDetalle = vi.fn();
    const onEditarPagos = vi.fn();
    App.ObtenerPropinasCaja.mockResolvedValue(reporte({ facturas: [factura(1, { id: 'otro-id' })] }));
    montar({ onVerDetalle, onEditarPagos });
    await screen.findByText('#T-1');
    await user.click(screen.getByRole('button', { name: 'Editar propina o métodos de pago' }));
    expect(onEditarPagos).toHaveBeenCalledWith(expect.objectContaining({ id: 'venta-0001' }), [{ id: 'p1', tipo: 'Efectivo USD', monto: 10 }]);
    await user.click(screen.getByRole('button', { name: 'Ver detalle de factura' }));
    expect(onVerDetalle).toHaveBeenCalledWith(expect.objectContaining({ id: 'otro-id' }));
  });

  it.each([
    ['una respuesta nula', () => null, TEXTO_SIN_MODULO],
    ['un fallo', () => { throw new Error('fecha inválida «x»'); }, 'fecha inválida «x»'],
  ])('%s muestra su banda de error con "Reintentar"', async (_, respuesta, texto) => {
    const user = userEvent.setup();
    App.ObtenerPropinasCaja.mockImplementationOnce(async () => respuesta());
    montar();
    await screen.findByText(texto);
    await user.click(screen.getByRole('button', { name: 'Reintentar' }));
    await screen.findByText('#T-1');
    expect(screen.queryByText(texto)).toBeNull();
  });
});

describe('la guía de propinas', () => {
  it('su único paso señala las tarjetas del resumen', async () => {
    const [paso] = closing.modulosGuia.find((m) => m.id === 'propinas').steps;
    montar();
    await screen.findByText('#T-1');
    expect(document.querySelector(paso.targetSelector.split(',')[0])).toContainElement(tarjeta('Total Propinas'));
  });
});
