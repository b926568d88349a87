import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { useVenta } from './useVenta.js';

const ana = { id: 'c1', nombre: 'Ana Pérez', rif_cedula: 'V-1', telefono: '0414', lista_precio_id: 'VIP' };
let puente;
let mostrarAviso;
let showToast;

beforeEach(() => {
  vi.useFakeTimers();
  puente = {
    BuscarClientes: vi.fn().mockResolvedValue([ana]),
    BuscarClienteCedula: vi.fn().mockResolvedValue(null),
    ActualizarCliente: vi.fn().mockResolvedValue(undefined),
    GuardarClienteLocal: vi.fn().mockResolvedValue('c9'),
    AsignarListaPrecioCliente: vi.fn().mockResolvedValue(undefined),
  };
  mostrarAviso = vi.fn();
  showToast = vi.fn();
});
afterEach(() => { vi.useRealTimers(); });

function montar(extra = {}) {
  const { result } = renderHook(() => useVenta({ puente, leerAjustes: vi.fn(), mostrarAviso, showToast }));
  if (Object.keys(extra).length) act(() => result.current.actualizar((s) => ({ ...s, ...extra })));
  return result;
}
const escribir = (r, campo, texto) => act(() => r.current.acciones.escribirCliente(campo, texto));
const pasar = (ms) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });

describe('búsqueda de clientes al escribir', () => {
  it.each([
    ['nombre', 350],
    ['documento', 300],
  ])('desde el campo %s busca %s ms después de la última tecla', async (campo, pausa) => {
    const r = montar();
    escribir(r, campo, 'a');
    await pasar(1000);
    expect(puente.BuscarClientes).not.toHaveBeenCalled();
    escribir(r, campo, 'an');
    await pasar(pausa - 100);
    escribir(r, campo, 'ana');
    await pasar(pausa - 1);
    expect(puente.BuscarClientes).not.toHaveBeenCalled();
    await pasar(1);
    expect(puente.BuscarClientes.mock.calls).toEqual([['ana']]);
    expect(r.current.estado).toMatchObject({ sugerenciasClientes: [ana], dropdownClientes: true });
  });

  it('el mismo texto otra vez en el nombre sale de la memoria sin llamar', async () => {
    const r = montar();
    escribir(r, 'nombre', 'AN');
    await pasar(350);
    escribir(r, 'nombre', 'A');
    expect(r.current.estado.dropdownClientes).toBe(false);
    escribir(r, 'nombre', 'an');
    await pasar(0);
    expect(puente.BuscarClientes).toHaveBeenCalledTimes(1);
    expect(r.current.estado.sugerenciasClientes).toEqual([ana]);
  });

  it('escribir con un cliente registrado elegido lo suelta primero', async () => {
    const r = montar({ listasPrecios: [{ id: 'VIP', nombre: 'VIP', estado_activo: true }] });
    act(() => r.current.acciones.elegirSugerencia(ana));
    expect(r.current.estado).toMatchObject({ clienteId: 'c1', listaClienteId: 'VIP', dropdownClientes: false });
    escribir(r, 'nombre', 'Ana P');
    expect(r.current.estado).toMatchObject({ clienteId: '', listaClienteId: '', clienteNombre: 'Ana P', clienteDocumento: 'V-1' });
  });
});

describe('guardar el cliente', () => {
  it.each([
    ['sin documento', { clienteNombre: 'Ana' }, '⚠️ Ingrese la cédula o RIF del cliente'],
    ['sin nombre', { clienteDocumento: 'V-1', clienteNombre: '  ' }, '⚠️ Ingrese el nombre del cliente'],
  ])('%s avisa y no llama a nada', async (_, campos, texto) => {
    const r = montar(campos);
    await act(() => r.current.acciones.guardarCliente());
    expect(mostrarAviso).toHaveBeenCalledWith(false, texto);
    expect(puente.GuardarClienteLocal).not.toHaveBeenCalled();
    expect(puente.ActualizarCliente).not.toHaveBeenCalled();
  });

  it('uno nuevo se registra y toma el id devuelto con su tarifa', async () => {
    const r = montar({ clienteDocumento: ' V-2 ', clienteNombre: 'Luis', listasPrecios: [{ id: 'VIP' }], listaClienteId: 'VIP' });
    await act(() => r.current.acciones.guardarCliente());
    expect(puente.GuardarClienteLocal).toHaveBeenCalledWith('V-2', 'Luis', '');
    expect(puente.AsignarListaPrecioCliente).toHaveBeenCalledWith('c9', 'VIP');
    expect(r.current.estado.clienteId).toBe('c9');
    expect(mostrarAviso).toHaveBeenCalledWith(true, '✅ Cliente "Luis" registrado con éxito');
  });

  it('uno registrado se actualiza; un fallo se avisa con su texto', async () => {
    const r = montar({ clienteId: 'c1', clienteDocumento: 'V-1', clienteNombre: 'Ana', modoEdicion: true });
    await act(() => r.current.acciones.guardarCliente());
    expect(puente.ActualizarCliente).toHaveBeenCalledWith('c1', 'V-1', 'Ana', '');
    expect(mostrarAviso).toHaveBeenLastCalledWith(true, '✅ Cliente "Ana" actualizado con éxito');
    expect(r.current.estado.modoEdicion).toBe(false);
    puente.ActualizarCliente.mockRejectedValue(new Error('disco lleno'));
    await act(() => r.current.acciones.guardarCliente());
    expect(mostrarAviso).toHaveBeenLastCalledWith(false, '❌ Error al guardar cliente: disco lleno');
  });

  it('modificar y cancelar devuelve los cuatro valores', () => {
    const r = montar({ clienteId: 'c1', clienteDocumento: 'V-1', clienteNombre: 'Ana', clienteTelefono: '0414' });
    act(() => r.current.acciones.entrarEdicion());
    escribir(r, 'nombre', 'Otra');
    expect(r.current.estado).toMatchObject({ clienteId: 'c1', clienteNombre: 'Otra' });
    act(() => r.current.acciones.cancelarEdicion());
    expect(r.current.estado).toMatchObject({ clienteId: 'c1', clienteNombre: 'Ana', clienteTelefono: '0414', modoEdicion: false });
  });
});

describe('búsqueda por documento (Enter)', () => {
  it.each([
    ['encontrado', { ...ana, rif_cedula: '' }, ['✅ Cliente cargado: Ana Pérez', 'success'], { clienteId: 'c1', clienteNombre: 'Ana Pérez', clienteDocumento: 'V-7' }],
    ['no registrado', null, ['ℹ️ Cédula no registrada. Ingrese el nombre para registrar al cliente.', 'info'], { clienteId: '', clienteDocumento: ' V-7 ' }],
  ])('%s', async (_, respuesta, toast, campos) => {
    puente.BuscarClienteCedula.mockResolvedValue(respuesta);
    const r = montar({ clienteDocumento: ' V-7 ' });
    await act(() => r.current.acciones.buscarPorDocumento());
    expect(puente.BuscarClienteCedula).toHaveBeenCalledWith('V-7');
    expect(showToast).toHaveBeenCalledWith(...toast);
    expect(r.current.estado).toMatchObject({ ...campos, buscandoCliente: false });
  });
});
