import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import Guia from '../core/tour/GuiaInteractiva.jsx';
import { posicionTarjeta } from '../core/tour/objetivo.js';
import { registro } from './registro.js';

// The tour with every subsystem's modules, as the main screen mounts it.
const GuiaInteractiva = (props) => <Guia modulos={registro.modulosGuia} {...props} />;

// jsdom lays nothing out: an element counts as displayed unless it or an
// ancestor carries `hidden`, and boxes are given per element.
const offsetParentOriginal = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'offsetParent');
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, 'offsetParent', {
    configurable: true,
    get() { return this.closest('[hidden]') ? null : document.body; },
  });
});
afterAll(() => {
  if (offsetParentOriginal) Object.defineProperty(HTMLElement.prototype, 'offsetParent', offsetParentOriginal);
});
afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
  localStorage.clear();
});

function pantalla(html) {
  const raiz = document.createElement('section');
  raiz.innerHTML = html;
  document.body.append(raiz);
  return raiz;
}

function conCaja(el, { top, left, width, height }) {
  el.getBoundingClientRect = () => ({ top, left, width, height, right: left + width, bottom: top + height, x: left, y: top });
  return el;
}

const invitacion = (nombre) => screen.queryByRole('complementary', { name: `¿Primera vez en ${nombre}?` });
const tarjeta = () => screen.getByRole('dialog', { name: 'Guía interactiva' });
const anillo = () => document.querySelector('[data-testid="anillo-guia"]');

describe('invitación por módulo', () => {
  it('se muestra solo en módulos sin marca y vuelve al quitar la marca', () => {
    localStorage.setItem('tarvo_pos_tour_seen_historial', 'true');
    const { rerender } = render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="historial" />);
    expect(invitacion('Historial de Ventas')).not.toBeInTheDocument();

    rerender(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="deudas" />);
    const aviso = invitacion('Cuentas por Cobrar');
    expect(aviso).toHaveTextContent('Fiados');
    expect(aviso).toHaveTextContent('Control de clientes deudores y registro de abonos parciales o totales.');

    localStorage.removeItem('tarvo_pos_tour_seen_historial');
    rerender(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="historial" />);
    expect(invitacion('Historial de Ventas')).toBeInTheDocument();
  });

  it.each([undefined, 'cuadre'])('un módulo %s que no está en la tabla es el Punto de Venta', (modulo) => {
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo={modulo} />);
    expect(invitacion('Punto de Venta')).toHaveTextContent('Caja');
  });

  it('"Ver guía rápida" empieza en el primer paso sin marcar el módulo', async () => {
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="impresoras" />);
    await userEvent.click(screen.getByRole('button', { name: 'Ver guía rápida' }));
    expect(invitacion('Hardware e Impresoras')).not.toBeInTheDocument();
    expect(tarjeta()).toHaveTextContent('Hardware e Impresoras • 1 de 3');
    expect(tarjeta()).toHaveTextContent('Impresoras de Recibos y Créditos');
    expect(localStorage.getItem('tarvo_pos_tour_seen_impresoras')).toBeNull();
  });
});

describe('terminar la guía', () => {
  const conInvitacion = () => {};
  const abrirGuia = async () => userEvent.click(screen.getByRole('button', { name: 'Ver guía rápida' }));
  const irAlUltimo = async () => {
    await abrirGuia();
    await userEvent.click(within(tarjeta()).getByRole('button', { name: 'Siguiente' }));
  };

  it.each([
    ['"Ya sé operar"', conInvitacion, () => userEvent.click(screen.getByRole('button', { name: 'Ya sé operar' }))],
    ['la cruz del aviso', conInvitacion, () => userEvent.click(screen.getByRole('button', { name: 'Cerrar aviso (X)' }))],
    ['"Saltar"', abrirGuia, () => userEvent.click(screen.getByRole('button', { name: 'Saltar' }))],
    ['la cruz de la guía', abrirGuia, () => userEvent.click(screen.getByRole('button', { name: 'Cerrar guía (Esc o X)' }))],
    ['Escape', abrirGuia, () => userEvent.keyboard('{Escape}')],
    ['"Entendido" en el último paso', irAlUltimo, () => userEvent.click(screen.getByRole('button', { name: 'Entendido' }))],
  ])('%s marca el módulo, oculta todo y avisa el cierre', async (_, preparar, terminar) => {
    const onCerrar = vi.fn();
    render(<GuiaInteractiva abierto={false} onCerrar={onCerrar} modulo="mesas" />);
    await preparar();
    await terminar();
    expect(localStorage.getItem('tarvo_pos_tour_seen_mesas')).toBe('true');
    expect(invitacion('Salón y Mesas')).not.toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(onCerrar).toHaveBeenCalledTimes(1);
  });

  it('Escape sin guía en curso no marca nada', async () => {
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="mesas" />);
    await userEvent.keyboard('{Escape}');
    expect(invitacion('Salón y Mesas')).toBeInTheDocument();
    expect(localStorage.getItem('tarvo_pos_tour_seen_mesas')).toBeNull();
  });
});

describe('pasos', () => {
  it('avanza, retrocede y llena la barra de progreso', async () => {
    render(<GuiaInteractiva abierto onCerrar={() => {}} modulo="catalogo" />);
    const t = within(tarjeta());
    expect(t.getByText('Punto de Venta • 1 de 3')).toBeInTheDocument();
    expect(t.queryByRole('button', { name: 'Anterior' })).not.toBeInTheDocument();
    expect(t.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '1');
    expect(t.getByText('Presiona la tecla ESC para limpiar el buscador y volver al menú principal.')).toBeInTheDocument();

    await userEvent.click(t.getByRole('button', { name: 'Siguiente' }));
    await userEvent.click(t.getByRole('button', { name: 'Siguiente' }));
    expect(t.getByText('Punto de Venta • 3 de 3')).toBeInTheDocument();
    expect(t.getByRole('heading', { name: 'Orden y Cobro Multimoneda' })).toBeInTheDocument();
    expect(t.getByText('Verifica los montos en USD ($) y Bolívares calculados según la tasa del día y pulsa "Cobrar".')).toBeInTheDocument();
    expect(t.getByRole('button', { name: 'Entendido' })).toBeInTheDocument();
    expect(t.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '3');

    await userEvent.click(t.getByRole('button', { name: 'Anterior' }));
    expect(t.getByText('Punto de Venta • 2 de 3')).toBeInTheDocument();
  });

  it('abierta desde fuera empieza en el primer paso y oculta la invitación', async () => {
    const { rerender } = render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="catalogo" />);
    await userEvent.click(screen.getByRole('button', { name: 'Ver guía rápida' }));
    await userEvent.click(screen.getByRole('button', { name: 'Siguiente' }));
    rerender(<GuiaInteractiva abierto onCerrar={() => {}} modulo="catalogo" />);
    expect(tarjeta()).toHaveTextContent('1 de 3');
    expect(invitacion('Punto de Venta')).not.toBeInTheDocument();
  });

  it('F1 en un módulo ya visto vuelve a empezar su guía y no deja actuar al navegador', () => {
    localStorage.setItem('tarvo_pos_tour_seen_cierres', 'true');
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="cierres" />);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    const f1 = new KeyboardEvent('keydown', { key: 'F1', cancelable: true });
    act(() => { window.dispatchEvent(f1); });
    expect(f1.defaultPrevented).toBe(true);
    expect(tarjeta()).toHaveTextContent('Finalizar Día y Cierre Z • 1 de 2');
    expect(within(tarjeta()).getByRole('button', { name: 'Siguiente' })).toBeInTheDocument();
  });
});

describe('los módulos del cierre', () => {
  it.each([
    ['cierres', 'Finalizar Día y Cierre Z', 'Arqueo de efectivo en gaveta, conciliación de datáfonos e impresión fiscal del Cierre Z.', [
      ['Declaración y Conteo de Efectivo', 'Introduce el dinero físico real en gaveta (billetes de $ y bolívares) para conciliar con el sistema.', 'El sistema audita discrepancias entre el dinero ingresado y las ventas cobradas.'],
      ['Impresión de Cierre Z Oficial', 'Genera el ticket térmico definitivo de Cierre Z para archivar y subir el cuadre a la nube.', 'Los datos del cierre se sincronizan automáticamente con la administración en Tarvo Web.'],
    ]],
    ['propinas', 'Liquidación de Propinas', 'Auditoría y distribución equitativa de propinas electrónicas y en efectivo.', [
      ['Resumen de Propinas Acumuladas', 'Verifica los montos de propinas recaudados en el turno a través de datáfonos o cuentas abiertas.', 'Facilita el cálculo del porcentaje correspondiente al personal de sala, cocina y barra.'],
    ]],
  ])('%s invita con su descripción y recorre sus pasos en orden', async (modulo, nombre, descripcion, pasos) => {
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo={modulo} />);
    expect(invitacion(nombre)).toHaveTextContent(descripcion);
    await userEvent.click(screen.getByRole('button', { name: 'Ver guía rápida' }));
    for (const [i, [titulo, instruccion, consejo]] of pasos.entries()) {
      expect(tarjeta()).toHaveTextContent(`${nombre} • ${i + 1} de ${pasos.length}`);
      expect(tarjeta()).toHaveTextContent(titulo);
      expect(tarjeta()).toHaveTextContent(instruccion);
      expect(tarjeta()).toHaveTextContent(consejo);
      await userEvent.click(within(tarjeta()).getByRole('button', { name: i + 1 < pasos.length ? 'Siguiente' : 'Entendido' }));
    }
    expect(localStorage.getItem(`tarvo_pos_tour_seen_${modulo}`)).toBe('true');
  });
});

describe('objetivo de cada paso', () => {
  it('salta el selector ":has-text(" que el navegador rechaza y resalta el siguiente', () => {
    const raiz = pantalla('<button>Impresoras del Sistema</button><div id="impresora"><select></select></div>');
    conCaja(raiz.querySelector('#impresora'), { top: 100, left: 200, width: 300, height: 40 });
    render(<GuiaInteractiva abierto onCerrar={() => {}} modulo="impresoras" />);
    expect(anillo()).toHaveStyle({ top: '96px', left: '196px', width: '308px', height: '48px' });
    // Room below: the card goes 12 px under the target, at its left edge.
    expect(tarjeta()).toHaveStyle({ top: '152px', left: '200px' });
  });

  it('un elemento oculto no cuenta: se usa el siguiente selector que esté a la vista', () => {
    const raiz = pantalla('<div hidden><input data-tour="pos-buscador"></div><input placeholder="Buscar producto o escanear...">');
    conCaja(raiz.querySelector('[data-tour]'), { top: 10, left: 10, width: 100, height: 30 });
    conCaja(raiz.querySelector('[placeholder]'), { top: 80, left: 40, width: 400, height: 36 });
    render(<GuiaInteractiva abierto onCerrar={() => {}} modulo="catalogo" />);
    expect(anillo()).toHaveStyle({ top: '76px', left: '36px' });
  });

  it('sin nada visible que coincida, la tarjeta va abajo a la derecha sin resaltado', () => {
    pantalla('<div hidden><input data-tour="pos-buscador"></div>');
    render(<GuiaInteractiva abierto onCerrar={() => {}} modulo="catalogo" />);
    expect(anillo()).not.toBeInTheDocument();
    expect(tarjeta()).toHaveStyle({ bottom: '24px', right: '24px' });
  });

  it('un objetivo sin tamaño no se resalta', async () => {
    const raiz = pantalla('<div data-tour="pos-grid-productos"></div>');
    conCaja(raiz.firstChild, { top: 100, left: 100, width: 0, height: 0 });
    render(<GuiaInteractiva abierto onCerrar={() => {}} modulo="catalogo" />);
    await userEvent.click(screen.getByRole('button', { name: 'Siguiente' }));
    expect(tarjeta()).toHaveTextContent('Catálogo Táctil y Modificadores');
    expect(anillo()).not.toBeInTheDocument();
  });

  it('el anillo nunca queda a menos de 2 px del borde superior e izquierdo, y se vuelve a buscar al hacer scroll', () => {
    const raiz = pantalla('<input data-tour="pos-buscador">');
    const campo = conCaja(raiz.firstChild, { top: 1, left: 0, width: 200, height: 30 });
    render(<GuiaInteractiva abierto onCerrar={() => {}} modulo="catalogo" />);
    expect(anillo()).toHaveStyle({ top: '2px', left: '2px', width: '202px', height: '33px' });
    conCaja(campo, { top: 300, left: 50, width: 200, height: 30 });
    act(() => { window.dispatchEvent(new Event('scroll')); });
    expect(anillo()).toHaveStyle({ top: '296px', left: '46px' });
  });
});

describe('colocación de la tarjeta', () => {
  const ventana = { ancho: 1280, alto: 800 };
  const caja = (top, left, height = 40) => ({ top, left, bottom: top + height, right: left + 100, width: 100, height });
  it.each([
    ['con sitio debajo, 12 px bajo el objetivo', caja(100, 300), { top: 152, left: 300 }],
    ['sin sitio debajo para la tarjeta entera, 12 px sobre el objetivo', caja(560, 300, 30), { top: 338, left: 300 }],
    ['sin sitio debajo, encima', caja(600, 300, 100), { top: 378, left: 300 }],
    ['pegado al fondo, encima', caja(798, 300, 1), { top: 576, left: 300 }],
    ['borde izquierdo no menor de 16 px', caja(100, 2), { top: 152, left: 16 }],
    ['borde izquierdo no mayor del ancho menos 336 px', caja(100, 1200), { top: 152, left: 944 }],
    ['sin sitio arriba ni abajo, a su derecha', caja(150, 300, 500), { top: 150, left: 412 }],
    ['sin sitio arriba, abajo ni a la derecha, a su izquierda', { top: 150, left: 900, bottom: 650, right: 1200, width: 300, height: 500 }, { top: 150, left: 568 }],
    ['sin sitio a ningún lado, la esquina que no lo tapa', { top: 236, left: 200, bottom: 790, right: 1270, width: 1070, height: 554 }, { top: 24, right: 24 }],
    ['un objetivo que llena la ventana, en la esquina', { top: 20, left: 0, bottom: 780, right: 1280, width: 1280, height: 760 }, { bottom: 24, right: 24 }],
    ['sin objetivo, en la esquina', null, { bottom: 24, right: 24 }],
  ])('%s', (_, r, esperado) => {
    expect(posicionTarjeta(r, ventana)).toEqual(esperado);
  });

  it('la tarjeta medida más alta que la reservada no tapa el objetivo: pasa encima', () => {
    expect(posicionTarjeta(caja(340, 300), ventana, { ancho: 320, alto: 420 })).toEqual({ top: 340, left: 412 });
    expect(posicionTarjeta(caja(500, 300), ventana, { ancho: 320, alto: 420 })).toEqual({ top: 68, left: 300 });
  });
});

describe('colocación de la invitación', () => {
  // A 1024 × 768 window with a card of 320 × 210.
  const ventana = { ancho: 1024, alto: 768 };
  const caja = (left, top, width, height) => ({ left, top, width, height, right: left + width, bottom: top + height });
  beforeAll(() => {
    vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockImplementation(function ancho() { return this.tagName === 'ASIDE' ? 320 : 0; });
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function alto() { return this.tagName === 'ASIDE' ? 210 : 0; });
    window.innerWidth = ventana.ancho;
    window.innerHeight = ventana.alto;
  });
  afterAll(() => vi.restoreAllMocks());

  it.each([
    ['el total y COBRAR abajo a la derecha: abajo a la izquierda', [[caja(600, 650, 424, 118), true]], { bottom: 24, left: 24 }],
    ['los importes por método abajo: arriba a la derecha', [[caja(0, 500, 1024, 268), true]], { top: 24, right: 24 }],
  ])('%s', (_nombre, controles, esperado) => {
    const raiz = pantalla(controles.map(([, principal], i) => `<button type="button" id="c${i}" ${principal ? 'data-no-cubrir' : ''}>x</button>`).join(''));
    controles.forEach(([r], i) => conCaja(raiz.querySelector(`#c${i}`), r));
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="deudas" />);
    const aviso = invitacion('Cuentas por Cobrar');
    expect(aviso).toHaveClass('fixed');
    for (const lado of ['top', 'bottom', 'left', 'right']) expect(aviso.style[lado]).toBe(esperado[lado] == null ? '' : `${esperado[lado]}px`);
  });

  it('con botones en todas las esquinas no tapa ninguno: queda en una franja bajo la pantalla, y allí se queda', async () => {
    const raiz = pantalla('<button type="button" id="a">x</button><button type="button" id="b">y</button><button type="button" id="c">z</button>');
    conCaja(raiz.querySelector('#a'), caja(700, 560, 300, 200));
    conCaja(raiz.querySelector('#b'), caja(0, 0, 1024, 300));
    conCaja(raiz.querySelector('#c'), caja(24, 534, 320, 210));
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="deudas" />);
    const aviso = invitacion('Cuentas por Cobrar');
    expect(aviso).not.toHaveClass('fixed');
    expect(aviso).toHaveAttribute('data-anclada');
    for (const lado of ['top', 'bottom', 'left', 'right']) expect(aviso.style[lado]).toBe('');
    expect(within(aviso).getByRole('button', { name: 'Ya sé operar' })).toBeInTheDocument();
    // The corners free again: it does not jump back over the screen.
    raiz.remove();
    await act(() => new Promise((listo) => { requestAnimationFrame(() => listo()); }));
    expect(invitacion('Cuentas por Cobrar')).toHaveAttribute('data-anclada');
  });

  it('un botón que aparece después en su esquina la lleva a otra libre', async () => {
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="deudas" />);
    const aviso = invitacion('Cuentas por Cobrar');
    expect(aviso.style.bottom).toBe('24px');
    expect(aviso.style.right).toBe('24px');
    // The header's alert button, shown once a waiter's request comes in.
    const raiz = pantalla('<button type="button" id="campana">1</button>');
    conCaja(raiz.querySelector('#campana'), caja(760, 600, 44, 44));
    await waitFor(() => expect(aviso.style.left).toBe('24px'));
    expect(aviso.style.bottom).toBe('24px');
    expect(aviso.style.right).toBe('');
  });

  it('su botón de cerrar mide al menos 44 × 44', () => {
    render(<GuiaInteractiva abierto={false} onCerrar={() => {}} modulo="deudas" />);
    const cerrar = within(invitacion('Cuentas por Cobrar')).getByRole('button', { name: 'Cerrar aviso (X)' });
    expect(cerrar).toHaveClass('min-h-11', 'min-w-11');
  });
});
