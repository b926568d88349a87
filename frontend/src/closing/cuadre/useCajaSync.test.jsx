// The live collaboration hook against a fake cloud client and channel.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render } from '@testing-library/react';
import { StrictMode, useState } from 'react';
import { insigniaColaboracion, useCajaSync } from './useCajaSync.js';

// Like the cloud library, it hands back a channel of the same name until its
// removal has ended, and refuses to subscribe one twice.
function clienteFalso() {
  const cliente = {
    canales: [],
    channel(nombre, opciones) {
      const vivo = cliente.canales.find((c) => c.nombre === nombre && !c.quitado);
      if (vivo) return vivo;
      const canal = {
        nombre, opciones, oyentes: {}, enviados: [], presencia: {},
        on(tipo, filtro, fn) { canal.oyentes[`${tipo}:${filtro.event}`] = fn; return canal; },
        subscribe(fn) {
          if (canal.alEstado) throw new Error('tried to subscribe multiple times');
          canal.alEstado = fn;
          return canal;
        },
        track: vi.fn(async () => 'ok'),
        send: vi.fn(async (m) => { canal.enviados.push(m); return canal.respuesta ?? 'ok'; }),
        presenceState: () => canal.presencia,
      };
      cliente.canales.push(canal);
      return canal;
    },
    removeChannel: vi.fn(async (canal) => { await Promise.resolve(); canal.quitado = true; return 'ok'; }),
  };
  return cliente;
}

const fila = (id, campos = {}) => ({ id, metodo: 'Zelle', banco: '', referencia: '', cliente: '', monto: '5', moneda: 'USD', updated_at: 10, ...campos });
const METODOS = ['Zelle', 'Pago Móvil'].map((id) => ({ id }));

let pantalla;
function Pantalla({ sede, cliente, filasIniciales, metodosIniciales, ultimoCuadre }) {
  const [filas, setFilas] = useState(filasIniciales);
  const [metodos, setMetodos] = useState(metodosIniciales);
  const sync = useCajaSync({ sede, cliente, filas, setFilas, metodos, setMetodos, ultimoCuadre });
  pantalla = { filas, metodos, setFilas, ...sync };
  return null;
}

const montar = (cliente, { sede = 'S1', filas = [fila('a')], metodos = METODOS, ultimoCuadre } = {}) => (
  render(<Pantalla sede={sede} cliente={cliente} filasIniciales={filas} metodosIniciales={metodos} ultimoCuadre={ultimoCuadre} />)
);
const unirse = async (canal) => act(async () => { await canal.alEstado('SUBSCRIBED'); });
const llega = (canal, evento, payload) => act(async () => { canal.oyentes[`broadcast:${evento}`]({ payload }); });
// Mounted and joined: the channel as the cloud left it.
const conectado = async (opciones) => {
  const cliente = clienteFalso();
  montar(cliente, opciones);
  const [canal] = cliente.canales;
  await unirse(canal);
  return canal;
};
const estados = (canal) => canal.enviados.filter((m) => m.event === 'state_update');

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}));
afterEach(() => vi.restoreAllMocks());

describe('useCajaSync', () => {
  it('abre el canal privado de la sede, se anuncia y pide el estado; la presencia da la insignia', async () => {
    const cliente = clienteFalso();
    const { unmount } = montar(cliente);
    const [canal] = cliente.canales;
    expect(canal.nombre).toBe('caja-sync-S1');
    expect(canal.opciones.config).toMatchObject({ private: true, broadcast: { self: false } });
    expect(canal.opciones.config.presence.key).toMatch(/^[0-9a-z]{9}$/);
    expect(pantalla.estado).toBe('connecting');

    await unirse(canal);
    expect(pantalla.estado).toBe('connected');
    expect(canal.track.mock.calls[0][0].online_at).toMatch(/^\d{4}-\d\d-\d\dT.*Z$/);
    expect(canal.enviados.map((m) => m.event)).toContain('request_state');
    canal.presencia = { k1: [{}], k2: [{}] };
    await act(async () => canal.oyentes['presence:sync']());
    expect(insigniaColaboracion(pantalla.estado, pantalla.presentes).texto).toBe('2 en línea (Colaborativo)');

    await act(async () => { await canal.alEstado('CHANNEL_ERROR'); });
    expect(pantalla.estado).toBe('disconnected');
    unmount();
    expect(cliente.removeChannel).toHaveBeenCalledWith(canal);
  });

  it('montada dos veces seguidas (StrictMode), queda un solo canal suscrito', async () => {
    const cliente = clienteFalso();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<StrictMode><Pantalla sede="S1" cliente={cliente} filasIniciales={[fila('a')]} metodosIniciales={METODOS} /></StrictMode>);
    await act(async () => {});
    expect(console.error).not.toHaveBeenCalled();
    const vivos = cliente.canales.filter((c) => !c.quitado);
    expect(vivos).toHaveLength(1);
    await unirse(vivos[0]);
    expect(pantalla.estado).toBe('connected');
  });

  it.each([
    ['la sede "local"', 'local', clienteFalso()],
    ['sin sede', '', clienteFalso()],
    ['sin cliente', 'S1', null],
  ])('no abre canal con %s', (_, sede, cliente) => {
    montar(cliente, { sede });
    expect(cliente?.canales ?? []).toHaveLength(0);
    expect(pantalla.estado).toBe('disconnected');
  });

  it('una lista vacía no borra las filas de esta caja', async () => {
    const canal = await conectado();
    const antes = pantalla.filas;
    await llega(canal, 'state_update', { transacciones: [], metodos: [] });
    expect(pantalla.filas).toBe(antes);
    expect(console.warn).toHaveBeenCalledWith('useCajaSync: Se evitó borrado accidental de transacciones locales por broadcast vacío');
  });

  it('las filas de otra caja anteriores al último conteo guardado no vuelven', async () => {
    const canal = await conectado({ filas: [], ultimoCuadre: () => new Date(100000) });
    await llega(canal, 'state_update', { transacciones: [fila('viejo', { updated_at: 90000 }), fila('nuevo', { updated_at: 150000 })] });
    expect(pantalla.filas.map((f) => f.id)).toEqual(['nuevo']);
    await llega(canal, 'state_update', { transacciones: [fila('viejo2', { updated_at: 100000 })] });
    expect(pantalla.filas.map((f) => f.id)).toEqual(['nuevo']);
  });

  it('lo que llega se fusiona sin reenviarse; el siguiente cambio propio sí se envía', async () => {
    const canal = await conectado();
    const enviados = estados(canal).length;
    await llega(canal, 'state_update', { transacciones: [fila('b', { monto: '7' })], metodos: [{ id: 'zelle' }, { id: 'Vale', isCustom: true }] });
    expect(pantalla.filas.map((f) => f.id)).toEqual(['a', 'b']);
    expect(pantalla.metodos.map((m) => m.id)).toEqual(['Zelle', 'Pago Móvil', 'Vale']);
    expect(estados(canal)).toHaveLength(enviados);

    await act(async () => pantalla.setFilas((f) => [...f, fila('c')]));
    expect(estados(canal)).toHaveLength(enviados + 1);
    expect(estados(canal).at(-1).payload.transacciones.map((f) => f.id)).toEqual(['a', 'b', 'c']);
  });

  it('la fila que se está tecleando no cambia con un mensaje', async () => {
    const canal = await conectado();
    const campo = document.body.appendChild(document.createElement('input'));
    campo.setAttribute('data-fila-id', 'a');
    campo.focus();
    await llega(canal, 'state_update', { transacciones: [fila('a', { monto: '99', updated_at: 50 })] });
    expect(pantalla.filas[0].monto).toBe('5');
    campo.remove();
    await llega(canal, 'state_update', { transacciones: [fila('a', { monto: '99', updated_at: 50 })] });
    expect(pantalla.filas[0].monto).toBe('99');
  });

  it.each([
    ['con filas: responde', [fila('a')], METODOS, 1],
    ['sin filas y con más de 5 métodos: responde', [], 'abcdef'.split('').map((id) => ({ id })), 1],
    ['sin filas y con pocos métodos: calla', [], METODOS, 0],
  ])('request_state %s', async (_, filas, metodos, respuestas) => {
    const canal = await conectado({ filas, metodos });
    const antes = estados(canal).length;
    await llega(canal, 'request_state', {});
    await act(async () => {});
    expect(estados(canal).length - antes).toBe(respuestas);
  });

  it.each([
    ['una fila sin id', { transacciones: [fila(undefined)] }],
    ['un monto numérico', { transacciones: [fila('b', { monto: 7 })] }],
    ['una moneda desconocida', { transacciones: [fila('b', { moneda: 'EUR' })] }],
    ['un método que es un texto', { metodos: ['Vale'] }],
    ['sin carga', null],
  ])('un mensaje malformado no cambia nada: %s', async (_, payload) => {
    const canal = await conectado();
    const [filas, metodos] = [pantalla.filas, pantalla.metodos];
    await llega(canal, 'state_update', payload);
    expect(pantalla.filas).toBe(filas);
    expect(pantalla.metodos).toBe(metodos);
  });

  it('un envío fallido se avisa en la consola', async () => {
    const canal = await conectado();
    canal.respuesta = 'error';
    await act(async () => pantalla.setFilas((f) => [...f, fila('c')]));
    await act(async () => {});
    expect(console.warn).toHaveBeenCalledWith('CajaSync: No se pudo enviar el estado local', expect.any(Error));
  });
});
