import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import pos from '../index.js';
import { useVenta } from '../venta/useVenta.js';
import { ProveedorPuente, usePuenteApp } from '../../core/puente/usePuenteApp.js';
import { EVENTO_CONFIRMAR } from '../../core/dialogos/confirmar.js';
import DialogoCobro from './DialogoCobro.jsx';

// The back end stands where the page looks for it and records every call.
let llamadas;
let respuestas;
const llamadasDe = (op) => llamadas.filter((l) => l.op === op).map((l) => l.args);
const OPS = ['FinalizarVenta', 'GuardarClienteLocal', 'ActualizarCliente', 'ObtenerCuentasBancarias', 'ObtenerPagosPedido', 'AbrirCajonMonedero', 'ImprimirRecibo'];
function instalarBackEnd() {
  llamadas = [];
  respuestas = { FinalizarVenta: () => 'pedido-nuevo', GuardarClienteLocal: () => 'cli-nuevo', ObtenerCuentasBancarias: () => CUENTAS, ObtenerPagosPedido: () => [] };
  const app = {};
  for (const op of OPS) {
    app[op] = (...args) => {
      llamadas.push({ op, args });
      return Promise.resolve().then(() => respuestas[op]?.(...args));
    };
  }
  window.tarvo = { App: app };
}

const CUENTAS = [
  { id: 'a1', alias: 'PM Banesco', canal: 'PAGO_MOVIL', banco: 'Banesco', cedula_rif: 'J-1', activo: true, sede_id: '' },
  { id: 'a2', alias: 'PM BDV', canal: 'PAGO_MOVIL', banco: 'BDV', telefono: '0414-1', activo: true, sede_id: 'S1' },
  { id: 'a3', alias: 'Zelle Tienda', canal: 'ZELLE', banco: 'BofA', correo_o_identificador: 'z@t', activo: true, sede_id: null },
];
const METODOS = ['Efectivo USD', 'Efectivo Bs', 'Pago Móvil', 'Zelle', 'Crédito'];
const linea = (id, precio, cantidad = 1, extra = {}) => ({ id, producto_id: `p-${id}`, nombre: `Producto ${id}`, precio_unitario: precio, cantidad, ...extra });

let avisos;
const alAviso = (e) => { avisos.push(e.detail.mensaje); e.detail.resolver(true); };
let showToast;
beforeEach(() => {
  instalarBackEnd();
  avisos = [];
  showToast = vi.fn();
  window.addEventListener(EVENTO_CONFIRMAR, alAviso);
});
afterEach(() => {
  cleanup();
  window.removeEventListener(EVENTO_CONFIRMAR, alAviso);
  delete window.tarvo;
});

let ventaActual;
function Caja({ estado, rubro = 'general', cuentasAbiertas, metodo, tasa }) {
  const propia = useVenta({ puente: usePuenteApp(), leerAjustes: vi.fn(), mostrarAviso: vi.fn(), showToast });
  const [listo] = useState(() => {
    propia.actualizar((s) => ({ ...s, cargando: false, tasaOficial: 40, metodos: METODOS, sedeId: 'S1', ...estado }));
    return true;
  });
  const venta = tasa === undefined ? propia : { ...propia, tasa };
  ventaActual = venta;
  const [abierto, setAbierto] = useState(false);
  return listo && (
    <>
      <input aria-label="Buscar" ref={propia.campoBusqueda} />
      <button type="button" onClick={() => setAbierto(true)}>COBRAR (F10)</button>
      <DialogoCobro abierto={abierto} onCerrar={() => setAbierto(false)} venta={venta} rubro={rubro} cajero={{ id: 'u-1', nombre: 'Ana Caja' }}
        showToast={showToast} cuentasAbiertas={cuentasAbiertas} metodo={metodo} />
    </>
  );
}

async function abrir(props = {}) {
  render(<ProveedorPuente operaciones={pos.operaciones}><Caja {...props} /></ProveedorPuente>);
  await userEvent.click(screen.getByRole('button', { name: 'COBRAR (F10)' }));
  return within(await screen.findByRole('dialog', { name: 'Cobrar Factura' }));
}
const bloques = () => screen.getAllByTestId('linea-pago').map((b) => within(b));
const montoUsd = (b) => b.getByLabelText('Monto USD ($)');
const montoBs = (b) => b.getByLabelText('Monto Bs (BCV)');
async function escribir(campo, texto) {
  await userEvent.clear(campo);
  if (texto) await userEvent.type(campo, texto);
}
const metodo = (b, nombre) => userEvent.selectOptions(b.getByRole('combobox', { name: 'Método de pago' }), nombre);

describe('lo que el cobro muestra', () => {
  it.each([
    ['18 sobre 24', [24], '18', { credito: '6,00 USD', boton: 'Crédito', vuelto: null }],
    ['30 sobre 27.50', [27.5], '30', { credito: null, boton: 'Cobrar', vuelto: '2,50 USD' }],
    ['27.504 sobre 27.50', [27.5], '27.504', { credito: null, boton: 'Cobrar', vuelto: null }],
  ])('%s', async (_, precios, recibido, esperado) => {
    const d = await abrir({ estado: { carrito: precios.map((p, i) => linea(`l${i}`, p)) } });
    await escribir(montoUsd(bloques()[0]), recibido);
    expect(d.queryByTestId('credito')?.textContent ?? null).toBe(esperado.credito);
    expect(d.queryByText('Crédito Pendiente:') != null).toBe(esperado.credito != null);
    expect(d.queryByTestId('vuelto')?.textContent ?? null).toBe(esperado.vuelto);
    expect(d.getByRole('button', { name: esperado.boton })).toBeInTheDocument();
  });

  it('el resumen en USD y Bs, con el cliente; una línea con todo el monto y el método preseleccionado', async () => {
    const d = await abrir({ estado: { carrito: [linea('a', 10, 2)], clienteNombre: 'María' }, metodo: 'Zelle' });
    expect(d.getByTestId('consumo')).toHaveTextContent('20,00 USD / Bs 800,00');
    expect(d.getByText('Cliente: María')).toBeInTheDocument();
    expect(d.getByTestId('a-pagar-usd')).toHaveTextContent('20,00 USD');
    expect(d.getByTestId('a-pagar-bs')).toHaveTextContent('Bs 800,00');
    const [b] = bloques();
    expect(b.getByRole('combobox', { name: 'Método de pago' })).toHaveValue('Zelle');
    expect(montoUsd(b)).toHaveValue('20.00');
    expect(montoBs(b)).toHaveValue('800.00');
  });

  it('dólares y bolívares se siguen; "Añadir método" trae lo pendiente; la última línea no se quita', async () => {
    const d = await abrir({ estado: { carrito: [linea('a', 24)] } });
    await escribir(montoBs(bloques()[0]), '720');
    expect(montoUsd(bloques()[0])).toHaveValue('18.00');
    await userEvent.click(d.getByRole('button', { name: 'Añadir método' }));
    expect(montoUsd(bloques()[1])).toHaveValue('6.00');
    expect(montoBs(bloques()[1])).toHaveValue('240.00');
    await userEvent.click(bloques()[1].getByRole('button', { name: 'Eliminar método' }));
    await userEvent.click(bloques()[0].getByRole('button', { name: 'Eliminar método' }));
    expect(bloques()).toHaveLength(1);
  });

  it('un método con banco ofrece las cuentas recargadas de su canal y sede; o se escribe la cuenta', async () => {
    respuestas.ObtenerCuentasBancarias = () => [...CUENTAS, { id: 'a4', alias: 'PM Otra Sede', canal: 'PAGO_MOVIL', activo: true, sede_id: 'S2' }];
    await abrir({ estado: { carrito: [linea('a', 5)], cuentasBancarias: [] } });
    expect(llamadasDe('ObtenerCuentasBancarias')).toHaveLength(1);
    let [b] = bloques();
    await metodo(b, 'Efectivo USD');
    expect(b.getByText('Cobro directo / efectivo (no requiere banco ni comprobante)')).toBeInTheDocument();
    await metodo(b, 'Pago Móvil');
    [b] = bloques();
    expect(b.getByText('Cuenta Pago Móvil')).toBeInTheDocument();
    expect(b.getByText('2 registradas')).toBeInTheDocument();
    const cuenta = b.getByRole('combobox', { name: /Cuenta Pago Móvil/ });
    expect(cuenta).toHaveValue('PM Banesco');
    expect(within(cuenta).getAllByRole('option').map((o) => o.textContent)).toEqual([
      '-- Seleccionar Cuenta --', 'PM Banesco • Banesco • J-1', 'PM BDV • BDV • 0414-1', '+ Escribir banco manualmente...',
    ]);
    expect(b.getByLabelText('Nro. Referencia (Bs)')).toHaveAttribute('placeholder', 'Ej: 894120');
    await userEvent.selectOptions(cuenta, '+ Escribir banco manualmente...');
    const escrita = b.getByPlaceholderText('Ej: Pago Móvil Banesco');
    await userEvent.type(escrita, 'Mi banco');
    await userEvent.click(b.getByRole('button', { name: 'Ver cuentas' }));
    expect(b.getByRole('combobox', { name: /Cuenta Pago Móvil/ })).toHaveValue('PM Banesco');
    await metodo(b, 'Zelle');
    expect(b.getByText('1 registrada')).toBeInTheDocument();
    expect(b.getByLabelText('Ref. / Titular Zelle')).toHaveAttribute('placeholder', 'Ej: Ref o Titular');
  });

  it('con pagos ya tomados (12 de 20): esas líneas primero y una de 8.00 con el método preseleccionado', async () => {
    respuestas.ObtenerPagosPedido = () => [
      { tipo: 'Zelle', monto: 7, referencia: 'Z-1', cuenta_receptora_alias: 'Zelle Tienda' },
      { tipo: '', monto: 5, banco: 'BDV', verificado: true },
      { tipo: 'Efectivo USD', monto: 0 },
    ];
    await abrir({
      estado: { carrito: [linea('a', 20)], ordenId: 'orden-1' },
      cuentasAbiertas: [{ id: 'orden-1', total_pagado: 12, propina: 0 }],
      metodo: 'Efectivo USD',
      rubro: 'general',
    });
    expect(llamadasDe('ObtenerPagosPedido')).toEqual([['orden-1']]);
    const lineas = bloques().map((b) => [b.getByRole('combobox', { name: 'Método de pago' }).value, montoUsd(b).value, montoBs(b).value]);
    expect(lineas).toEqual([['Zelle', '7.00', '280.00'], ['Pago Móvil', '5.00', '200.00'], ['Efectivo USD', '8.00', '320.00']]);
    expect(bloques()[0].getByLabelText('Ref. / Titular Zelle')).toHaveValue('Z-1');
  });
});

describe('propina (restaurante)', () => {
  it('5 %, 8 % y 12 % sobre 40; pulsado otra vez vuelve a 0; la única línea sigue en dólares y en Bs; un Bs escrito después queda', async () => {
    const d = await abrir({ estado: { carrito: [linea('a', 40)] }, rubro: 'restaurante' });
    const botones = ['5%', '8%', '12%'].map((p) => d.getByRole('button', { name: new RegExp(`^${p}`) }));
    expect(botones.map((b) => b.textContent)).toEqual(['5%$2,00', '8%$3,20', '12%$4,80']);
    await userEvent.click(botones[1]);
    expect(botones[1]).toHaveAttribute('aria-pressed', 'true');
    expect(d.getByText(/Total a Pagar \(con propina\)/)).toBeInTheDocument();
    expect(d.getByTestId('a-pagar-usd')).toHaveTextContent('43,20 USD');
    expect(montoUsd(bloques()[0])).toHaveValue('43.20');
    expect(montoBs(bloques()[0])).toHaveValue('1728.00');
    await userEvent.click(botones[1]);
    expect(botones[1]).toHaveAttribute('aria-pressed', 'false');
    expect(montoUsd(bloques()[0])).toHaveValue('40.00');
    expect(montoBs(bloques()[0])).toHaveValue('1600.00');
    await userEvent.click(botones[0]);
    await userEvent.clear(montoBs(bloques()[0]));
    await userEvent.type(montoBs(bloques()[0]), '1000');
    expect(montoBs(bloques()[0])).toHaveValue('1000');
    expect(montoUsd(bloques()[0])).toHaveValue('25.00');
    await userEvent.click(botones[0]);
    await userEvent.type(d.getByPlaceholderText('Otro'), '1.5');
    expect(d.getByTestId('a-pagar-usd')).toHaveTextContent('41,50 USD');
  });

  it('en modo general no hay propina', async () => {
    const d = await abrir({ estado: { carrito: [linea('a', 40)] } });
    expect(d.queryByPlaceholderText('Otro')).not.toBeInTheDocument();
  });
});

describe('finalizar la venta', () => {
  it('una venta de dos métodos: los 15 argumentos, sin las líneas de 0 o vacías, con tasa 1 si la tasa es 0', async () => {
    const estado = {
      carrito: [linea('l1', 10, 2, { descuento_tipo: 'monto', descuento_valor: 1 }), linea('l2', 5)],
      clienteId: 'c-9', clienteNombre: ' Ana Pérez ', clienteDocumento: 'V-1 ', clienteTelefono: '0414',
      meseros: [{ id: 'm1', nombre: 'Luis' }], meseroId: 'm1', cuentasBancarias: CUENTAS,
    };
    respuestas.ObtenerCuentasBancarias = () => CUENTAS;
    const d = await abrir({ estado, tasa: 0 });
    expect(d.getByTestId('consumo')).toHaveTextContent('24,00 USD / Bs 0,00');
    let [b] = bloques();
    await metodo(b, 'Efectivo USD');
    await escribir(montoUsd(b), '14');
    expect(montoBs(b)).toHaveValue('14.00');
    await userEvent.click(d.getByRole('button', { name: 'Añadir método' }));
    b = bloques()[1];
    await metodo(b, 'Pago Móvil');
    await userEvent.type(b.getByLabelText('Nro. Referencia (Bs)'), '894120');
    await userEvent.click(d.getByRole('button', { name: 'Añadir método' }));
    await metodo(bloques()[2], 'Zelle');
    await userEvent.click(d.getByRole('button', { name: 'Añadir método' }));
    await metodo(bloques()[3], 'Efectivo Bs');
    await escribir(montoUsd(bloques()[3]), '0');
    await userEvent.click(d.getByRole('button', { name: 'Cobrar' }));

    await screen.findByRole('dialog', { name: 'Acciones de Venta' });
    const [args] = llamadasDe('FinalizarVenta');
    expect(args).toHaveLength(15);
    expect(args.slice(0, 8)).toEqual(['', 'S1', 'u-1', 'c-9', 'Ana Pérez', 'V-1', '0414', 'Luis']);
    expect(args[8].map((l) => [l.id, l.descuento])).toEqual([['l1', 1], ['l2', 0]]);
    expect(args[9]).toEqual([
      { tipo_pago: 'Efectivo USD', monto: 14, referencia: '', cuenta_receptora_alias: '', comprobante_url: '', verificado: false, es_monto_manual: true },
      { tipo_pago: 'Pago Móvil', monto: 10, referencia: '894120', cuenta_receptora_alias: 'PM Banesco', comprobante_url: '', verificado: false, es_monto_manual: false },
    ]);
    expect(args.slice(10)).toEqual([24, 24, 1, 1, 0]);

    // After it: the customer, the drawer, the toast and a fresh sale.
    expect(llamadasDe('ActualizarCliente')).toEqual([['c-9', 'V-1', 'Ana Pérez', '0414']]);
    expect(llamadasDe('AbrirCajonMonedero')).toHaveLength(1);
    expect(showToast).toHaveBeenCalledWith('Venta pagada ✓', 'success');
    expect(ventaActual.estado.carrito).toEqual([]);
    expect(ventaActual.estado.clienteId).toBe('');
    expect(screen.queryByRole('dialog', { name: 'Cobrar Factura' })).not.toBeInTheDocument();
    expect(llamadasDe('ImprimirRecibo')).toEqual([]);
  });

  it('el cambio, el recibo pedido con los datos guardados, el correo en desarrollo y "Hecho" vuelve a la búsqueda', async () => {
    const d = await abrir({ estado: { carrito: [linea('a', 27.5)], mesa: 'Barra' } });
    await metodo(bloques()[0], 'Efectivo USD');
    await escribir(montoUsd(bloques()[0]), '30');
    await userEvent.click(d.getByRole('button', { name: 'Guardar' }));
    const acciones = within(await screen.findByRole('dialog', { name: 'Acciones de Venta' }));
    expect(acciones.getByText('Cambio:')).toBeInTheDocument();
    expect(acciones.getByTestId('cambio-usd')).toHaveTextContent('$2,50');
    expect(acciones.getByTestId('cambio-bs')).toHaveTextContent('= Bs 100,00');
    expect(acciones.getByText('¿Cómo desea entregar el recibo al cliente?')).toBeInTheDocument();
    await userEvent.click(acciones.getByRole('button', { name: 'Imprimir Recibo Térmico' }));
    await waitFor(() => expect(llamadasDe('ImprimirRecibo')).toHaveLength(1));
    const [r] = llamadasDe('ImprimirRecibo');
    expect(r.slice(0, 6)).toEqual(['pedido-nuevo', 'Barra', '', '', '', 'Ana Caja']);
    expect(r[6].map((l) => l.id)).toEqual(['a']);
    expect(r.slice(7, 10)).toEqual([27.5, 40, 0]);
    expect(r[10]).toEqual([{ tipo_pago: 'Efectivo USD', metodo: 'Efectivo USD', monto: 30, moneda: 'USD' }]);
    // No printer set: the back end's reason shows as an error, the dialog stays.
    respuestas.ImprimirRecibo = () => { throw new Error('debes configurar una impresora en los Ajustes'); };
    await userEvent.click(acciones.getByRole('button', { name: 'Imprimir Recibo Térmico' }));
    await waitFor(() => expect(showToast).toHaveBeenCalledWith('debes configurar una impresora en los Ajustes', 'error'));
    await userEvent.click(acciones.getByRole('button', { name: 'Enviar por Correo Electrónico' }));
    expect(avisos).toEqual(['Envío por email en desarrollo']);
    expect(screen.getByRole('dialog', { name: 'Acciones de Venta' })).toBeInTheDocument();
    await userEvent.click(acciones.getByRole('button', { name: 'Hecho (Finalizar)' }));
    expect(screen.queryByRole('dialog', { name: 'Acciones de Venta' })).not.toBeInTheDocument();
    await waitFor(() => expect(screen.getByRole('textbox', { name: 'Buscar' })).toHaveFocus());
  });

  it.each([
    ['"Efectivo Bs" abre el cajón una vez', ['Efectivo Bs'], 1],
    ['"Zelle" sola no', ['Zelle'], 0],
  ])('%s', async (_, [nombre], veces) => {
    const d = await abrir({ estado: { carrito: [linea('a', 10)] }, metodo: nombre });
    await userEvent.click(d.getByRole('button', { name: 'Cobrar' }));
    await screen.findByRole('dialog', { name: 'Acciones de Venta' });
    expect(llamadasDe('AbrirCajonMonedero')).toHaveLength(veces);
  });

  it('un "Crédito" de todo el monto sin nombre lo detiene el aviso; con nombre se envía y registra', async () => {
    let d = await abrir({ estado: { carrito: [linea('a', 24)] }, metodo: 'Crédito' });
    expect(d.getByRole('button', { name: 'Cobrar' })).toBeInTheDocument();
    await userEvent.click(d.getByRole('button', { name: 'Cobrar' }));
    expect(avisos).toEqual(['Para dejar un saldo deudor (Crédito), debes asignar un Nombre de Cliente.']);
    expect(llamadasDe('FinalizarVenta')).toEqual([]);
    cleanup();

    d = await abrir({ estado: { carrito: [linea('a', 24)], clienteNombre: 'Pedro' }, metodo: 'Crédito' });
    await userEvent.click(d.getByRole('button', { name: 'Cobrar' }));
    await screen.findByRole('dialog', { name: 'Acciones de Venta' });
    expect(llamadasDe('FinalizarVenta')[0][9]).toMatchObject([{ tipo_pago: 'Crédito', monto: 24 }]);
    expect(llamadasDe('GuardarClienteLocal')).toEqual([['', 'Pedro', '']]);
  });

  it('un crédito pendiente sin nombre lo detiene el aviso; con id se envía y el aviso final lo dice', async () => {
    let d = await abrir({ estado: { carrito: [linea('a', 25)] }, metodo: 'Zelle' });
    await escribir(montoUsd(bloques()[0]), '20');
    await userEvent.click(d.getByRole('button', { name: 'Crédito' }));
    expect(avisos).toHaveLength(1);
    expect(llamadasDe('FinalizarVenta')).toEqual([]);
    cleanup();
    d = await abrir({ estado: { carrito: [linea('a', 25)], clienteId: 'c-1' }, metodo: 'Zelle' });
    await escribir(montoUsd(bloques()[0]), '20');
    await userEvent.click(d.getByRole('button', { name: 'Crédito' }));
    await screen.findByRole('dialog', { name: 'Acciones de Venta' });
    expect(showToast).toHaveBeenCalledWith('Venta procesada con CRÉDITO PENDIENTE.', 'success');
  });

  it('un monto sin método muestra los avisos y no envía nada', async () => {
    const d = await abrir({ estado: { carrito: [linea('a', 10)] } });
    await userEvent.click(d.getByRole('button', { name: 'Cobrar' }));
    expect(showToast).toHaveBeenCalledWith('Por favor, asigna el método de pago antes de continuar.', 'error');
    expect(d.getByText('Debes definir el método de pago para este monto')).toBeInTheDocument();
    expect(d.getByText('Por favor, asigna el método de pago antes de procesar la venta.')).toBeInTheDocument();
    expect(llamadasDe('FinalizarVenta')).toEqual([]);
    await metodo(bloques()[0], 'Efectivo USD');
    expect(d.queryByText('Debes definir el método de pago para este monto')).not.toBeInTheDocument();
  });

  it('un FinalizarVenta rechazado deja el cobro, el carrito y las líneas como estaban', async () => {
    respuestas.FinalizarVenta = () => { throw new Error('venta no guardada: disco lleno'); };
    const d = await abrir({ estado: { carrito: [linea('a', 10)] }, metodo: 'Efectivo USD' });
    await escribir(montoUsd(bloques()[0]), '12');
    await userEvent.click(d.getByRole('button', { name: 'Cobrar' }));
    await waitFor(() => expect(showToast).toHaveBeenCalledWith('venta no guardada: disco lleno', 'error'));
    expect(screen.getByRole('dialog', { name: 'Cobrar Factura' })).toBeInTheDocument();
    expect(montoUsd(bloques()[0])).toHaveValue('12');
    expect(ventaActual.estado.carrito).toHaveLength(1);
    expect(llamadasDe('AbrirCajonMonedero')).toEqual([]);
    expect(screen.queryByRole('dialog', { name: 'Acciones de Venta' })).not.toBeInTheDocument();
  });

  it('mientras se envía, los dos botones dicen "..." y están desactivados: un doble clic manda una venta', async () => {
    let terminar;
    respuestas.FinalizarVenta = () => new Promise((r) => { terminar = r; });
    const d = await abrir({ estado: { carrito: [linea('a', 10)] }, metodo: 'Zelle' });
    const cobrar = d.getByRole('button', { name: 'Cobrar' });
    await userEvent.dblClick(cobrar);
    const enCurso = d.getAllByRole('button', { name: '...' });
    expect(enCurso).toHaveLength(2);
    enCurso.forEach((b) => expect(b).toBeDisabled());
    await waitFor(() => expect(terminar).toBeTypeOf('function'));
    terminar('p-1');
    await screen.findByRole('dialog', { name: 'Acciones de Venta' });
    expect(llamadasDe('FinalizarVenta')).toHaveLength(1);
  });
});

describe('al abrir', () => {
  it('un carrito vacío no abre nada', async () => {
    render(<ProveedorPuente operaciones={pos.operaciones}><Caja estado={{ carrito: [] }} /></ProveedorPuente>);
    await userEvent.click(screen.getByRole('button', { name: 'COBRAR (F10)' }));
    await waitFor(() => expect(ventaActual.estado.carrito).toEqual([]));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(llamadas).toEqual([]);
  });

  it('una cuenta pagada en la mesa no abre el cobro: pide su liberación', async () => {
    render(<ProveedorPuente operaciones={pos.operaciones}><Caja estado={{ carrito: [linea('a', 10)], ordenId: 'm-7' }}
      cuentasAbiertas={[{ id: 'm-7', estado_mesa: 'PAGADA_EN_MESA', saldo_pendiente: 0.02, total_pagado: 10 }]} /></ProveedorPuente>);
    await userEvent.click(screen.getByRole('button', { name: 'COBRAR (F10)' }));
    await waitFor(() => expect(ventaActual.estado.proximamente).toBe('Liberar mesa'));
    expect(screen.queryByRole('dialog', { name: 'Cobrar Factura' })).not.toBeInTheDocument();
  });

  it('documento y nombre sin id: el cliente se guarda antes y su id queda en la venta', async () => {
    await abrir({ estado: { carrito: [linea('a', 10)], clienteDocumento: ' V-7 ', clienteNombre: 'Rosa ', clienteTelefono: '' } });
    expect(llamadasDe('GuardarClienteLocal')).toEqual([['V-7', 'Rosa', '']]);
    expect(ventaActual.estado.clienteId).toBe('cli-nuevo');
  });

  it('en restaurante trae la propina guardada de la cuenta; cerrar la devuelve a la guardada', async () => {
    const d = await abrir({
      estado: { carrito: [linea('a', 20)], ordenId: 'o-2' }, rubro: 'restaurante',
      cuentasAbiertas: [{ id: 'o-2', propina: 1.6, total_pagado: 0 }],
    });
    expect(d.getByRole('button', { name: /^8%/ })).toHaveAttribute('aria-pressed', 'true');
    expect(d.getByTestId('a-pagar-usd')).toHaveTextContent('21,60 USD');
    await userEvent.click(d.getByRole('button', { name: /^12%/ }));
    await userEvent.click(d.getByRole('button', { name: 'Cerrar' }));
    expect(ventaActual.estado.propina).toBe(1.6);
  });
});
