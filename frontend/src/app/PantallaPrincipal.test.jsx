import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import PantallaPrincipal from './PantallaPrincipal.jsx';
import HostDialogos from '../core/dialogos/HostDialogos.jsx';
import DialogoPinGerente from '../core/aprobacion/DialogoPinGerente.jsx';
import { avisoSistema } from '../core/dialogos/confirmar.js';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';

const enlazado = {};
const puente = {
  GetConfig: vi.fn(),
  SaveConfigApariencia: vi.fn(),
  CheckForUpdates: vi.fn(),
  SetModoReposo: vi.fn(),
  get isAvailable() { return window.tarvo?.App != null; },
  ObtenerCatalogo: vi.fn(),
  ObtenerListasPrecios: vi.fn(),
  ObtenerMetodosPago: vi.fn(),
  ObtenerCuentasAbiertas: vi.fn(),
};
vi.mock('../core/puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));
// The back end stands where the page looks for it; without it, none.
const sinBackEnd = () => { delete window.tarvo; };

const CAFE = { producto_id: 'p-cafe', nombre: 'Café Negro', precio_venta: 2, codigo_barras: '7591' };

const sinActualizacion = { current_version: '1.0.99', latest_version: '1.0.99', has_update: false };
const conActualizacion = { current_version: '1.0.99', latest_version: '1.1.0', has_update: true, title: '' };

beforeEach(() => {
  window.tarvo = { App: enlazado };
  puente.GetConfig.mockResolvedValue({ tasa_bcv_nube: 36.5, puntos_ajuste: 0.25, zoom: 90, esquema_colores: 'gris' });
  puente.SaveConfigApariencia.mockResolvedValue(undefined);
  puente.CheckForUpdates.mockResolvedValue(sinActualizacion);
  puente.SetModoReposo.mockResolvedValue(undefined);
  puente.ObtenerCatalogo.mockResolvedValue([CAFE]);
  puente.ObtenerListasPrecios.mockResolvedValue([]);
  puente.ObtenerMetodosPago.mockResolvedValue([]);
  puente.ObtenerCuentasAbiertas.mockResolvedValue([]);
  delete enlazado.SincronizarVentasPendientes;
  delete enlazado.SincronizarDesdeNube;
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  vi.useRealTimers();
  localStorage.clear();
  document.documentElement.className = '';
  document.documentElement.removeAttribute('data-theme');
  document.body.style.zoom = '';
  sinBackEnd();
});

const montar = (cajero = null) => render(<ProveedorAjustes><div id="App"><PantallaPrincipal cajero={cajero} /><HostDialogos /><DialogoPinGerente /></div></ProveedorAjustes>);
// The discount needs a cart with something in it.
const conCafeEnCarrito = async () => userEvent.click(await screen.findByRole('button', { name: 'Café Negro' }));
const abrirMenu = () => userEvent.click(screen.getByRole('button', { name: 'Menú Principal' }));
const menu = () => within(screen.getByRole('navigation', { name: 'Menú Principal' }));

describe('cabecera y vistas', () => {
  it.each([
    [null, null, 'Catálogo', 'Mesas'],
    ['general', null, 'Catálogo', 'Ventas Guardadas'],
    ['otro', 'estandar', 'Venta', 'Mesas'],
  ])('rubro %s y modo %s dan las pestañas %s / %s', (rubro, diseno, primera, segunda) => {
    if (rubro) localStorage.setItem('tarvo_pos_rubro', rubro);
    if (diseno) localStorage.setItem('tarvo_pos_diseno', diseno);
    sinBackEnd();
    montar();
    const vistas = within(screen.getByRole('navigation', { name: 'Vistas' }));
    expect(vistas.getAllByRole('button').map((b) => b.textContent)).toEqual([primera, segunda]);
  });

  it('tras leer los ajustes muestra la tasa efectiva, aplica el zoom y el tema', async () => {
    montar();
    expect(await screen.findByText('Bs 36,75')).toBeInTheDocument();
    expect(screen.getByTitle('Tasa oficial de cambio en POS: Bs 36,75')).toBeInTheDocument();
    // The zoom is a passive effect: it may land just after the rate shows.
    await waitFor(() => expect(document.body.style.zoom).toBe('0.9'));
    expect(document.documentElement).toHaveClass('theme-gray');
  });

  it('la tasa de la cabecera sigue a tasa_actualizada y a cada lectura de los ajustes', async () => {
    const oyentes = {};
    window.tarvo.eventos = { on: (n, fn) => { oyentes[n] = fn; return () => delete oyentes[n]; } };
    montar();
    expect(await screen.findByText('Bs 36,75')).toBeInTheDocument();
    act(() => oyentes.tasa_actualizada(40.5));
    expect(screen.getByText('Bs 40,75')).toBeInTheDocument();
    act(() => oyentes.tasa_actualizada(0));
    expect(screen.getByText('Bs 1,25')).toBeInTheDocument();
  });

  it('el evento de modo de interfaz cambia la pestaña sin recargar', () => {
    sinBackEnd();
    montar();
    act(() => { window.dispatchEvent(new CustomEvent('tarvo_pos_diseno_cambiado', { detail: 'estandar' })); });
    expect(screen.getByRole('button', { name: 'Venta' })).toBeInTheDocument();
  });

  // The view's scroller under the open menu: blurred and still, keeping the
  // room of a bar it draws (widths as a browser gives them: whole pixels,
  // borders in fractions).
  it.each([
    ['dibuja su barra', { ancho: 992, interior: 984, borde: '1px' }, true],
    ['la barra no ocupa sitio', { ancho: 992, interior: 990, borde: '1px' }, false],
    ['bordes de 1,5 px redondeados', { ancho: 993, interior: 990, borde: '1.5px' }, false],
    ['barra y bordes de 1,5 px', { ancho: 993, interior: 984, borde: '1.5px' }, true],
  ])('bajo el menú abierto la vista no se desplaza: %s', async (_caso, { ancho, interior, borde }, reserva) => {
    montar();
    const vista = document.querySelector('main > div');
    Object.defineProperty(vista, 'offsetWidth', { configurable: true, value: ancho });
    Object.defineProperty(vista, 'clientWidth', { configurable: true, value: interior });
    vista.style.borderLeftWidth = borde;
    vista.style.borderRightWidth = borde;
    await abrirMenu();
    expect(document.querySelector('.marco-tras-menu > main > div')).toBe(vista);
    expect(vista.classList.contains('reserva-barra')).toBe(reserva);
    await userEvent.click(screen.getByTestId('fondo-menu'));
    expect(document.querySelector('.marco-tras-menu')).toBeNull();
    expect(vista.classList.contains('reserva-barra')).toBe(false);
  });

  it('el menú lleva a cada vista, la marca y se cierra', async () => {
    montar();
    await abrirMenu();
    await userEvent.click(menu().getByRole('button', { name: 'Cuentas por Cobrar' }));
    expect(screen.queryByRole('navigation', { name: 'Menú Principal' })).not.toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Cuentas por Cobrar de la Sede' })).toBeInTheDocument();
    await abrirMenu();
    expect(menu().getByRole('button', { name: 'Cuentas por Cobrar' })).toHaveAttribute('aria-current', 'page');
    await userEvent.click(menu().getByRole('button', { name: 'Finalizar Día' }));
    expect(screen.getByRole('heading', { name: 'Finalizar Día' })).toBeInTheDocument();
    await abrirMenu();
    await userEvent.click(screen.getByTestId('fondo-menu'));
    expect(screen.queryByRole('navigation', { name: 'Menú Principal' })).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Mesas' }));
    expect(await screen.findByRole('heading', { name: '0 mesas abiertas' })).toBeInTheDocument();
  });
});

describe('temas desde la cabecera y el menú', () => {
  it('la lista "Esquema de Colores" aplica el tema y lo guarda con los demás valores', async () => {
    puente.GetConfig.mockResolvedValue({ idioma: 'es', esquema_colores: 'oscuro', diseno: 'visual', filas_cuadricula: 4, columnas_cuadricula: 3, teclado_virtual: false, zoom: 100 });
    montar();
    await userEvent.click(await screen.findByTitle('Tema visual: oscuro'));
    const lista = within(screen.getByRole('menu', { name: 'Esquema de Colores' }));
    expect(lista.getAllByRole('menuitemradio').map((b) => b.textContent)).toEqual([
      'Obsidian (Oscuro)', 'Luz Tarvo (Claro)', 'Cyber Noche', 'Alto Contraste', 'Atenuado (Slate)', 'Gris Neutro',
    ]);
    expect(lista.getByRole('menuitemradio', { name: 'Obsidian (Oscuro)' })).toHaveAttribute('aria-checked', 'true');
    await userEvent.click(lista.getByRole('menuitemradio', { name: 'Luz Tarvo (Claro)' }));
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(document.documentElement).toHaveClass('theme-claro');
    expect(screen.getByTitle('Tema visual: claro')).toHaveTextContent('Luz');
    expect(puente.SaveConfigApariencia).toHaveBeenCalledWith('es', 'claro', 'visual', 4, 3, false, 100);
  });

  it('un clic fuera de la lista la cierra', async () => {
    montar();
    await userEvent.click(screen.getByTitle(/^Tema visual:/));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });

  it('los botones del menú Oscuro, Claro y Cyber cambian el tema', async () => {
    sinBackEnd();
    montar();
    await abrirMenu();
    await userEvent.click(menu().getByRole('button', { name: 'Cyber' }));
    expect(document.documentElement).toHaveClass('theme-cyber');
    expect(screen.getByTitle('Tema visual: noche')).toHaveTextContent('Cyber');
  });
});

describe('acciones de actualización y sincronización', () => {
  it('a los 2 s busca actualizaciones y, si hay, ofrece el botón "Actualizar"', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    puente.CheckForUpdates.mockResolvedValue(conActualizacion);
    montar();
    expect(puente.CheckForUpdates).not.toHaveBeenCalled();
    await act(async () => { vi.advanceTimersByTime(2000); });
    const boton = await screen.findByRole('button', { name: 'Actualizar (v1.1.0)' });
    expect(boton).toHaveAttribute('title', 'Nueva versión 1.1.0 disponible');
    expect(screen.getByRole('complementary', { name: 'Actualización Disponible' })).toBeInTheDocument();
  });

  it.each([
    [() => puente.CheckForUpdates.mockResolvedValue(sinActualizacion), 'status', 'Tu sistema está actualizado (v1.0.99)'],
    [() => puente.CheckForUpdates.mockRejectedValue(new Error('dial tcp: timeout')), 'alert', 'Error buscando actualizaciones: dial tcp: timeout'],
    [() => puente.CheckForUpdates.mockRejectedValue({}), 'alert', 'Error buscando actualizaciones: Fallo de conexión'],
  ])('"Buscar Actualizaciones" informa en el aviso (%#)', async (preparar, rol, texto) => {
    montar();
    preparar();
    await abrirMenu();
    await userEvent.click(menu().getByRole('button', { name: 'Buscar Actualizaciones' }));
    expect(await screen.findByRole(rol)).toHaveTextContent(texto);
  });

  it('"Buscar Actualizaciones" con versión nueva abre el diálogo de actualización', async () => {
    montar();
    puente.CheckForUpdates.mockResolvedValue(conActualizacion);
    await abrirMenu();
    await userEvent.click(menu().getByRole('button', { name: 'Buscar Actualizaciones' }));
    expect(await screen.findByRole('dialog', { name: 'Actualización Disponible' })).toBeInTheDocument();
  });

  // The three sync buttons share one run of the action and its busy state.
  it('los tres botones muestran su estado ocupado mientras corre la única sincronización', async () => {
    let terminar;
    enlazado.SincronizarDesdeNube = vi.fn(() => new Promise((r) => { terminar = r; }));
    enlazado.VerificarPin = vi.fn().mockResolvedValue(true);
    montar();
    await abrirMenu();
    await userEvent.click(menu().getByRole('button', { name: 'Configuraciones' }));
    await userEvent.type(screen.getByLabelText('PIN de gerente'), '1234{Enter}');
    const admin = within(await screen.findByRole('dialog', { name: 'Backoffice (Gerencia)' }));
    await userEvent.click(admin.getByRole('button', { name: 'Enlace Cloud' }));
    const botonAdmin = admin.getByRole('button', { name: 'Sincronizar Métodos de Pago y Catálogo' });
    fireEvent.click(botonAdmin);
    fireEvent.click(botonAdmin);
    expect(await admin.findByRole('button', { name: 'Sincronizando datos...' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Sincronizando...', hidden: true })).toBeDisabled();
    await userEvent.click(admin.getByRole('button', { name: /cerrar/i }));
    await abrirMenu();
    expect(menu().getByRole('button', { name: 'Sincronizando...' })).toBeDisabled();
    expect(enlazado.SincronizarDesdeNube).toHaveBeenCalledTimes(1);

    await act(async () => terminar('Listo'));
    expect(await screen.findByRole('status')).toHaveTextContent('Listo');
    expect(menu().getByRole('button', { name: 'Sincronizar Nube' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Sincronizar' })).toBeEnabled();
  });

  it('una bajada del trabajador ("datos_sincronizados") vuelve a leer los ajustes', async () => {
    const oyentes = {};
    window.tarvo = { App: enlazado, eventos: { on: (n, fn) => { oyentes[n] = fn; return () => delete oyentes[n]; } } };
    montar();
    await waitFor(() => expect(puente.GetConfig).toHaveBeenCalled());
    const antes = puente.GetConfig.mock.calls.length;
    puente.GetConfig.mockResolvedValue({ tasa_bcv_nube: 40, puntos_ajuste: 0 });
    act(() => { oyentes.datos_sincronizados('3 productos'); });
    await waitFor(() => expect(puente.GetConfig.mock.calls.length).toBeGreaterThan(antes));
    expect(await screen.findByText('Bs 40,00')).toBeInTheDocument();
  });
});

describe('atajos de teclado', () => {
  it.each([
    ['F3', 'Búsqueda de Productos'],
    ['F1', 'Guía interactiva'],
  ])('%s abre "%s"', (tecla, titulo) => {
    sinBackEnd();
    montar();
    const evento = new KeyboardEvent('keydown', { key: tecla, cancelable: true });
    act(() => { window.dispatchEvent(evento); });
    expect(screen.getByRole('dialog', { name: titulo })).toBeInTheDocument();
    expect(evento.defaultPrevented).toBe(true);
  });

  it.each([
    ['un cajero: primero la autorización; cancelada, nada', { nombre: 'Ana', rol: 'CAJERO' }, true],
    ['sin cajero: también', null, true],
    ['"ADMIN": el diálogo sin autorización', { nombre: 'Jefa', rol: 'ADMIN' }, false],
  ])('F2 con carrito, %s', async (_, cajero, pide) => {
    montar(cajero);
    await conCafeEnCarrito();
    const evento = new KeyboardEvent('keydown', { key: 'F2', cancelable: true });
    act(() => { window.dispatchEvent(evento); });
    expect(evento.defaultPrevented).toBe(true);
    if (pide) {
      expect(screen.getByRole('dialog', { name: 'Autorización requerida' })).toHaveTextContent('Aplicar descuento');
      await userEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
      expect(screen.queryByRole('dialog', { name: 'Aplicar Descuento' })).not.toBeInTheDocument();
    } else {
      expect(screen.queryByRole('dialog', { name: 'Autorización requerida' })).not.toBeInTheDocument();
      expect(screen.getByRole('dialog', { name: 'Aplicar Descuento' })).toBeInTheDocument();
    }
  });

  it('F10 con carrito abre "Cobrar Factura"; con el carrito vacío no hace nada', async () => {
    montar();
    const f10 = () => { const e = new KeyboardEvent('keydown', { key: 'F10', cancelable: true }); act(() => { window.dispatchEvent(e); }); return e; };
    await screen.findByRole('button', { name: 'Café Negro' });
    expect(f10().defaultPrevented).toBe(true);
    await act(async () => {});
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await conCafeEnCarrito();
    f10();
    expect(await screen.findByRole('dialog', { name: 'Cobrar Factura' })).toBeInTheDocument();
  });

  it('F2 con el carrito vacío no hace nada', () => {
    sinBackEnd();
    montar();
    act(() => { window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', cancelable: true })); });
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it.each(['F6', 'F8'])('%s no deja actuar al navegador', (tecla) => {
    sinBackEnd();
    montar();
    const evento = new KeyboardEvent('keydown', { key: tecla, cancelable: true });
    act(() => { window.dispatchEvent(evento); });
    expect(evento.defaultPrevented).toBe(true);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('"Configuraciones" pide la autorización del gerente', async () => {
    sinBackEnd();
    montar();
    await abrirMenu();
    await userEvent.click(menu().getByRole('button', { name: 'Configuraciones' }));
    expect(screen.getByRole('dialog', { name: 'Autorización requerida' })).toHaveTextContent('acceder a la sección de administración');
    expect(screen.queryByRole('dialog', { name: 'Backoffice (Gerencia)' })).not.toBeInTheDocument();
  });
});

describe('teclas de función tras una capa abierta', () => {
  const tecla = (key) => act(() => { window.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true })); });
  const abrirAdministracion = async () => {
    enlazado.VerificarPin = vi.fn().mockResolvedValue(true);
    await abrirMenu();
    await userEvent.click(menu().getByRole('button', { name: 'Configuraciones' }));
    await userEvent.type(screen.getByLabelText('PIN de gerente'), '1234{Enter}');
    await screen.findByRole('dialog', { name: 'Backoffice (Gerencia)' });
  };
  // F1 over the administration window starts the tour of its tab.
  it.each([
    ['el menú lateral', abrirMenu, ['F1', 'F2', 'F3', 'F10']],
    ['un diálogo', async () => { await conCafeEnCarrito(); tecla('F10'); await screen.findByRole('dialog', { name: 'Cobrar Factura' }); }, ['F1', 'F2', 'F3', 'F10']],
    ['la autorización del gerente', async () => { await conCafeEnCarrito(); tecla('F2'); await screen.findByRole('dialog', { name: 'Autorización requerida' }); }, ['F1', 'F2', 'F3', 'F10']],
    ['la alerta del sistema', async () => { act(() => { avisoSistema('Revise la impresora'); }); await screen.findByRole('alertdialog'); }, ['F1', 'F2', 'F3', 'F10']],
    ['la ventana de administración', abrirAdministracion, ['F2', 'F3', 'F10']],
  ])('con %s abierto las teclas %j no abren nada más', async (_capa, abrir, teclas) => {
    montar();
    await abrir();
    const antes = screen.queryAllByRole('dialog').length;
    teclas.forEach(tecla);
    expect(screen.queryByRole('dialog', { name: 'Búsqueda de Productos' })).not.toBeInTheDocument();
    expect(screen.queryByRole('dialog', { name: 'Guía interactiva' })).not.toBeInTheDocument();
    expect(screen.queryAllByRole('dialog')).toHaveLength(antes);
  });

  it('cerrada la capa, las teclas vuelven a actuar y la capa conserva sus propias teclas', async () => {
    montar();
    await conCafeEnCarrito();
    tecla('F10');
    await screen.findByRole('dialog', { name: 'Cobrar Factura' });
    await userEvent.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Cobrar Factura' })).not.toBeInTheDocument());
    tecla('F3');
    expect(await screen.findByRole('dialog', { name: 'Búsqueda de Productos' })).toBeInTheDocument();
  });

  it('sobre la ventana de administración no se invita a la guía de su pestaña; F1 la explica', async () => {
    montar();
    await abrirAdministracion();
    const admin = within(screen.getByRole('dialog', { name: 'Backoffice (Gerencia)' }));
    await userEvent.click(admin.getByRole('button', { name: 'Impresoras' }));
    expect(screen.queryByRole('complementary', { name: /^¿Primera vez en/ })).not.toBeInTheDocument();
    tecla('F1');
    expect(await screen.findByRole('dialog', { name: 'Guía interactiva' })).toHaveTextContent('Hardware e Impresoras • 1 de 3');
  });
});

describe('la guía tras una capa abierta', () => {
  const invitacion = () => screen.queryByRole('complementary', { name: /^¿Primera vez en/ });
  it.each([
    ['un diálogo', () => { window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F3' })); }],
    ['la alerta del sistema', () => { avisoSistema('Revise la impresora'); }],
  ])('la invitación espera mientras %s está abierto y vuelve al cerrarlo', async (_capa, abrir) => {
    sinBackEnd();
    montar();
    expect(invitacion()).toBeInTheDocument();
    act(abrir);
    await waitFor(() => expect(invitacion()).not.toBeInTheDocument());
    await userEvent.keyboard('{Escape}');
    expect(await screen.findByRole('complementary', { name: /^¿Primera vez en/ })).toBeInTheDocument();
  });
});

describe('diseño estándar', () => {
  it('un botón de método abre el cobro con ese método; F10 con el que venga', async () => {
    localStorage.setItem('tarvo_pos_diseno', 'estandar');
    puente.GetConfig.mockResolvedValue({ tasa_bcv_nube: 40, diseno: 'estandar' });
    puente.ObtenerMetodosPago.mockResolvedValue(['Efectivo USD', 'Zelle']);
    montar({ nombre: 'Ana', rol: 'CAJERO' });
    const campo = await screen.findByPlaceholderText('Buscar producto por nombre o escanear código de barras...');
    await userEvent.type(campo, 'cafe');
    await screen.findByRole('option', { name: /Café Negro/ });
    await userEvent.keyboard('{Enter}');
    const pagos = within(screen.getByRole('group', { name: 'Métodos de pago' }));
    await userEvent.click(await pagos.findByRole('button', { name: 'Zelle' }));
    const cobro = await screen.findByRole('dialog', { name: 'Cobrar Factura' });
    expect(within(cobro).getAllByRole('combobox', { name: 'Método de pago' })[0]).toHaveValue('Zelle');
  });
});
