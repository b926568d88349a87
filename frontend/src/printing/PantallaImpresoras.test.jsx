import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import PantallaImpresoras from './PantallaImpresoras.jsx';

const puente = {
  ObtenerImpresoras: vi.fn(),
  GetPrinterConfig: vi.fn(),
  SavePrinterConfig: vi.fn(),
  TestImpresora: vi.fn(),
  GetEstacionesImpresion: vi.fn(),
  SaveEstacionImpresion: vi.fn(),
};
vi.mock('../core/puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));

const guardada = {
  impresora_recibo: 'Caja', impresora_cocina: 'Retirada', impresora_credito: '',
  tipo_impresora_recibo: 'windows', papel_recibo: '80mm', copias_recibo: 1, copias_cocina: 2,
  margen_recibo: '{"arriba":0,"abajo":10,"izquierda":0,"derecha":10}', cabecera_recibo: 'GRACIAS', pie_recibo: 'Vuelva pronto',
  nombre_empresa: 'La Guardada', recibo_logo: false, logo_full_width: false, recibo_nombre: true, recibo_barras: false,
  recibo_moneda: 'ambos', recibo_propina: true, fuente_recibo: 'Courier New', tamano_fuente_recibo: 100, tamano_fuente_cocina: 100,
};
const principal = { id: 'e1', nombre: 'Parrilla', impresora: 'Retirada', tipo_impresora: 'windows', papel: '80mm', tamano_fuente: 100, copias: 1, es_principal: true, activa: true, categorias_ids: [] };
const barra = { ...principal, id: 'e2', nombre: 'Barra', es_principal: false };

// The station tab as the registry would give it: shows what it was handed.
const EstacionesFalsas = vi.fn(({ estaciones }) => <p>{estaciones.map((e) => `${e.nombre}:${e.tamano_fuente}`).join(',')}</p>);
const pestanasDe = (p) => (p === 'impresoras' ? [{ id: 'estaciones', Componente: EstacionesFalsas }] : []);

beforeEach(() => {
  puente.ObtenerImpresoras.mockResolvedValue(['Caja', 'Barra']);
  puente.GetPrinterConfig.mockResolvedValue(guardada);
  puente.SavePrinterConfig.mockResolvedValue(undefined);
  puente.TestImpresora.mockResolvedValue(undefined);
  puente.GetEstacionesImpresion.mockResolvedValue([principal, barra]);
  puente.SaveEstacionImpresion.mockResolvedValue(undefined);
});
afterEach(() => {
  cleanup();
  // Values queued with *Once by a test that ended early must not reach the next.
  vi.resetAllMocks();
});

async function abrir(config = guardada) {
  puente.GetPrinterConfig.mockResolvedValue(config);
  render(<PantallaImpresoras pestanasDe={pestanasDe} />);
  await screen.findAllByRole('option', { name: 'Barra' });
  await waitFor(() => expect(screen.getByLabelText('Impresora de recibos')).toHaveValue(config?.impresora_recibo ?? ''));
}
const boton = (nombre) => screen.getByRole('button', { name: nombre });
const pulsar = (nombre) => userEvent.click(boton(nombre));
const toast = (texto) => screen.findByText(texto, { selector: 'p' });
const opciones = (lista) => within(screen.getByLabelText(lista)).getAllByRole('option').map((o) => o.textContent);

describe('pestaña de impresoras del sistema', () => {
  it('lista "(Ninguna)", la elegida que ya no está instalada y las instaladas; la fila de comandas lleva la principal', async () => {
    await abrir();
    expect(screen.getByRole('heading', { name: 'Opciones de impresión', level: 2 })).toBeInTheDocument();
    expect(opciones('Impresora de recibos')).toEqual(['(Ninguna)', 'Caja', 'Barra']);
    expect(opciones('Impresora de comandas')).toEqual(['(Ninguna)', 'Retirada', 'Caja', 'Barra']);
    expect(screen.getByLabelText('Impresora de comandas')).toHaveValue('Retirada');
    for (const lista of ['Impresora de recibos', 'Impresora de comandas']) expect(screen.getByLabelText(lista)).toHaveClass('min-h-11');
    expect(screen.getByRole('switch', { name: 'Impr. comandas (Parrilla)' })).toBeChecked();
    expect(screen.getByText('Opcional')).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: /Estaciones de Impresión/ })).toHaveTextContent('Estaciones de Impresión2');
  });

  it('sin estaciones: fila "General" y sin insignia; sin ajustes ni impresoras el estado queda como antes', async () => {
    puente.GetEstacionesImpresion.mockResolvedValue([]);
    puente.ObtenerImpresoras.mockRejectedValue(new Error('sin cola'));
    puente.GetPrinterConfig.mockRejectedValue(new Error('db cerrada'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<PantallaImpresoras pestanasDe={pestanasDe} />);
    expect(await screen.findByRole('switch', { name: 'Impr. comandas (General)' })).not.toBeChecked();
    expect(screen.queryByTestId('insignia-estaciones')).toBeNull();
    expect(opciones('Impresora de recibos')).toEqual(['(Ninguna)']);
    expect(boton('Formato de ticket')).toBeDisabled();
  });

  it('nada se puede elegir antes de leer los ajustes, así una lectura tardía no deshace una elección', async () => {
    let leer;
    puente.GetPrinterConfig.mockReturnValue(new Promise((r) => { leer = r; }));
    render(<PantallaImpresoras pestanasDe={pestanasDe} />);
    expect(screen.getByText('Cargando configuración...')).toBeInTheDocument();
    await waitFor(() => expect(puente.ObtenerImpresoras).toHaveBeenCalled());
    expect(screen.queryByRole('combobox')).toBeNull();
    leer(guardada);
    expect(await screen.findByLabelText('Impresora de recibos')).toHaveValue('Caja');
  });

  it('apagar un interruptor quita la impresora; encenderlo no elige ninguna', async () => {
    await abrir();
    const recibo = screen.getByRole('switch', { name: 'Imprimir recibo' });
    await userEvent.click(recibo);
    expect(screen.getByLabelText('Impresora de recibos')).toHaveValue('');
    expect(boton('Formato de ticket')).toBeDisabled();
    await userEvent.click(recibo);
    expect(screen.getByLabelText('Impresora de recibos')).toHaveValue('');
  });

  it.each([
    ['con principal', [principal, barra], 1],
    ['sin principal', [barra], 0],
  ])('elegir la impresora de comandas %s: la principal se guarda al momento %i vez', async (_, estaciones, veces) => {
    puente.GetEstacionesImpresion.mockResolvedValue(estaciones);
    await abrir();
    await userEvent.selectOptions(screen.getByLabelText('Impresora de comandas'), 'Barra');
    expect(puente.SaveEstacionImpresion).toHaveBeenCalledTimes(veces);
    if (veces) {
      expect(puente.SaveEstacionImpresion).toHaveBeenCalledWith({ ...principal, impresora: 'Barra' });
      expect(await toast('Estación "Parrilla" guardada')).toBeInTheDocument();
    }
    expect(puente.SavePrinterConfig).not.toHaveBeenCalled();
  });

  it('la pestaña de estaciones viene del registro, recarga la lista al elegirse y la comparte', async () => {
    await abrir();
    expect(puente.GetEstacionesImpresion).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('tab', { name: /Estaciones de Impresión/ }));
    expect(await screen.findByText('Parrilla:100,Barra:100')).toBeInTheDocument();
    expect(puente.GetEstacionesImpresion).toHaveBeenCalledTimes(2);
    expect(EstacionesFalsas.mock.lastCall[0]).toMatchObject({ impresoras: ['Caja', 'Barra'], cargandoEstaciones: false });
  });
});

describe('guardar', () => {
  it('"Guardar selección" envía los 20 valores, con lo editado en el formato y el nombre de la empresa vacío', async () => {
    await abrir({ ...guardada, papel_recibo: '76mm', margen_recibo: 'basura', copias_recibo: 0, tamano_fuente_recibo: 0 });
    await userEvent.selectOptions(screen.getByLabelText('Impresora de pagos de crédito'), 'Barra');
    await pulsar('Formato de ticket');
    await userEvent.selectOptions(screen.getByLabelText('Tipo de impresora'), 'ESC/POS (Red/Serial)');
    await userEvent.selectOptions(screen.getByLabelText('Moneda del recibo'), 'usd');
    await userEvent.click(screen.getByRole('switch', { name: 'Imprimir logo de la empresa' }));
    await userEvent.click(screen.getByRole('switch', { name: 'Print logo full width' }));
    await userEvent.click(boton('Más copias'));
    const izquierda = screen.getByLabelText('Izquierda');
    await userEvent.clear(izquierda);
    await userEvent.type(izquierda, '4');
    await userEvent.tab();
    await pulsar('Volver');
    await pulsar('Guardar selección');

    expect(puente.SavePrinterConfig).toHaveBeenCalledTimes(1);
    const enviado = puente.SavePrinterConfig.mock.calls[0][0];
    expect(Object.keys(enviado)).toHaveLength(20);
    expect(enviado).toEqual({
      ...guardada,
      impresora_credito: 'Barra', tipo_impresora_recibo: 'escpos', papel_recibo: '80mm', copias_recibo: 2,
      margen_recibo: '{"arriba":0,"abajo":10,"izquierda":4,"derecha":10}', nombre_empresa: '',
      recibo_logo: true, logo_full_width: true, recibo_moneda: 'usd', tamano_fuente_recibo: 100,
    });
  });

  it.each([
    ['guardado', () => Promise.resolve(), 'Configuración de impresora guardada'],
    ['fallido', () => Promise.reject(new Error('disco lleno')), 'Error al guardar: disco lleno'],
    ['fallido sin texto', () => Promise.reject(new Error('')), 'Error al guardar: error desconocido'],
  ])('%s: lo avisa', async (_, respuesta, texto) => {
    puente.SavePrinterConfig.mockImplementation(respuesta);
    await abrir();
    await pulsar('Guardar selección');
    expect(await toast(texto)).toBeInTheDocument();
  });

  it('un doble clic en "Guardar formato" envía un solo guardado, y mientras tanto dice "Guardando..."', async () => {
    let terminar;
    puente.SavePrinterConfig.mockReturnValue(new Promise((r) => { terminar = r; }));
    await abrir();
    await pulsar('Formato de ticket');
    await userEvent.dblClick(boton('Guardar formato'));
    expect(boton('Guardando...')).toBeDisabled();
    expect(puente.SavePrinterConfig).toHaveBeenCalledTimes(1);
    terminar();
    expect(await toast('Configuración de impresora guardada')).toBeInTheDocument();
  });

  it('guardado en modo comandas, la principal toma el tamaño de comandas y la lista se recarga', async () => {
    puente.GetEstacionesImpresion.mockResolvedValueOnce([principal, barra]).mockReturnValue(new Promise(() => {}));
    await abrir();
    await pulsar('Formato de comanda');
    expect(screen.getByRole('heading', { name: 'Ajustes de Formato (Comandas: Parrilla)' })).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Tamaño de fuente - Parrilla (100%)'), { target: { value: '130' } });
    await pulsar('Guardar formato');
    await toast('Configuración de impresora guardada');
    expect(puente.SavePrinterConfig.mock.calls[0][0].tamano_fuente_cocina).toBe(130);
    expect(puente.GetEstacionesImpresion).toHaveBeenCalledTimes(2);
    await pulsar('Volver');
    await userEvent.click(screen.getByRole('tab', { name: /Estaciones de Impresión/ }));
    expect(screen.getByText('Parrilla:130,Barra:100')).toBeInTheDocument();
  });
});

describe('editor de formato', () => {
  it('el "-" de las copias se detiene en 1', async () => {
    await abrir();
    await pulsar('Formato de comanda');
    const copias = screen.getByText('Número de copias (Comandas)');
    const valor = () => screen.getByRole('status', { name: 'Número de copias (Comandas)' });
    expect(copias).toBeInTheDocument();
    expect(valor()).toHaveTextContent('2');
    await pulsar('Menos copias');
    expect(valor()).toHaveTextContent('1');
    expect(boton('Menos copias')).toBeDisabled();
    fireEvent.click(boton('Menos copias'));
    expect(valor()).toHaveTextContent('1');
  });

  it.each([
    ['enviada', 'recibo', 'Caja', () => Promise.resolve(), ['Página de prueba enviada a "Caja"']],
    ['fallida', 'cocina', 'Retirada', () => Promise.reject(new Error('la impresora "Retirada" no existe')), ['Error: la impresora "Retirada" no existe']],
    ['fallida sin texto', 'recibo', 'Caja', () => Promise.reject(new Error('')), ['Error: impresora no disponible']],
  ])('página de prueba %s', async (_, modo, impresora, respuesta, textos) => {
    puente.TestImpresora.mockImplementation(respuesta);
    await abrir();
    await pulsar(modo === 'cocina' ? 'Formato de comanda' : 'Formato de ticket');
    await userEvent.click(screen.getByTitle('Imprimir página de prueba'));
    for (const t of textos) expect(await toast(t)).toBeInTheDocument();
    expect(puente.TestImpresora).toHaveBeenCalledWith(impresora);
    expect(screen.queryByText('Enviando página de prueba...')).toBeNull();
  });

  it('mientras la prueba corre: aviso de carga, "Enviando..." y un solo envío', async () => {
    let terminar;
    puente.TestImpresora.mockReturnValue(new Promise((r) => { terminar = r; }));
    await abrir();
    await pulsar('Formato de ticket');
    await userEvent.dblClick(screen.getByTitle('Imprimir página de prueba'));
    expect(await toast('Enviando página de prueba...')).toBeInTheDocument();
    expect(screen.getByTitle('Imprimir página de prueba')).toHaveTextContent('Enviando...');
    expect(screen.getByTitle('Imprimir página de prueba')).toBeDisabled();
    expect(puente.TestImpresora).toHaveBeenCalledTimes(1);
    terminar();
    expect(await toast('Página de prueba enviada a "Caja"')).toBeInTheDocument();
  });

  it('"Revertir cambios" lee otra vez y restaura solo cabecera, pie y márgenes', async () => {
    await abrir();
    await pulsar('Formato de ticket');
    await userEvent.clear(screen.getByLabelText('Cabecera'));
    await userEvent.type(screen.getByLabelText('Cabecera'), 'Nueva');
    await userEvent.clear(screen.getByLabelText('Pie'));
    const derecha = screen.getByLabelText('Derecha');
    await userEvent.clear(derecha);
    await userEvent.type(derecha, '3');
    await userEvent.selectOptions(screen.getByLabelText('Moneda del recibo'), 'bs');
    puente.GetPrinterConfig.mockResolvedValue({ ...guardada, margen_recibo: '{"arriba":1,"abajo":1,"izquierda":1,"derecha":1}', recibo_moneda: 'usd' });
    await pulsar('Revertir cambios');
    expect(await toast('Cambios revertidos')).toBeInTheDocument();
    expect(screen.getByLabelText('Cabecera')).toHaveValue('GRACIAS');
    expect(screen.getByLabelText('Pie')).toHaveValue('Vuelva pronto');
    expect(['Izquierda', 'Arriba', 'Abajo', 'Derecha'].map((m) => screen.getByLabelText(m).value)).toEqual(['1', '1', '1', '1']);
    expect(screen.getByLabelText('Moneda del recibo')).toHaveValue('bs');
    expect(puente.SavePrinterConfig).not.toHaveBeenCalled();
  });

  it('los márgenes no bajan de 0', async () => {
    await abrir();
    await pulsar('Formato de ticket');
    const arriba = screen.getByLabelText('Arriba');
    await userEvent.clear(arriba);
    await userEvent.type(arriba, '-5');
    await userEvent.tab();
    expect(arriba).toHaveValue('5');
    await userEvent.clear(arriba);
    await userEvent.tab();
    expect(arriba).toHaveValue('0');
  });
});

describe('vista previa', () => {
  const hoja = () => screen.getByTestId('hoja-vista-previa');

  it.each([
    ['ambos', '58 mm', true, '180px'],
    ['bs', '80 mm', true, '240px'],
    ['usd', 'A4', false, '240px'],
    ['usd', 'Carta', false, '240px'],
  ])('moneda %s, papel %s: "TOTAL BS:" %s, hoja de %s', async (moneda, papel, conBs, ancho) => {
    await abrir();
    await pulsar('Formato de ticket');
    await userEvent.selectOptions(screen.getByLabelText('Moneda del recibo'), moneda);
    await userEvent.selectOptions(screen.getByLabelText('Tamaño del papel'), papel);
    expect(within(hoja()).queryByText('TOTAL BS:') != null).toBe(conBs);
    expect(within(hoja()).getByText('TOTAL USD:')).toBeInTheDocument();
    expect(hoja()).toHaveStyle({ width: ancho });
  });

  it('sigue lo que se escribe sin llamar al back end, con la fuente y el tamaño del modo', async () => {
    await abrir();
    await pulsar('Formato de ticket');
    const llamadas = Object.values(puente).reduce((s, f) => s + f.mock.calls.length, 0);
    await userEvent.type(screen.getByLabelText('Pie'), ' y gracias');
    await userEvent.selectOptions(screen.getByLabelText('Familia tipográfica'), 'Arial');
    fireEvent.change(screen.getByLabelText('Tamaño de fuente - Recibo (100%)'), { target: { value: '120' } });
    expect(within(hoja()).getByText('Vuelva pronto y gracias')).toBeInTheDocument();
    expect(hoja().style.fontFamily).toBe('Arial');
    expect(hoja().style.fontSize).toBe('1.02rem');
    expect(screen.getByLabelText('Tamaño de fuente - Recibo (120%)')).toBeInTheDocument();
    expect(Object.values(puente).reduce((s, f) => s + f.mock.calls.length, 0)).toBe(llamadas);
    await pulsar('Restaurar fuente');
    expect(hoja().style.fontFamily).toBe('Courier New');
  });

  it('en modo comandas muestra la comanda de muestra con el nombre de la principal', async () => {
    await abrir();
    await pulsar('Formato de comanda');
    expect(within(hoja()).getByText('=== ORDEN: PARRILLA ===')).toBeInTheDocument();
    expect(within(hoja()).getByText('-- FIN DE COMANDA --')).toBeInTheDocument();
    expect(within(hoja()).queryByText('TOTAL USD:')).toBeNull();
  });
});
