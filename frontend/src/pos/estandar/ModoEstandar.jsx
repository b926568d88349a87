// The keyboard-first face of the sale counter: one search field over the
// order's lines on the left, the customer and the button grids on the right,
// an adjustable split between them. The sale is the counter's; this keeps
// only its search, highlight, selection, quantity dialog and split.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { hayCapaModal } from '../../core/marco/capas.js';
import { useOperacion } from '../../core/puente/useOperacion.js';
import { EVENTO_TEMA, leerTema } from '../../core/temas/temas.js';
import { recortar, textoDeError } from '../../core/texto/texto.js';
import { claveLinea } from '../descuentos/totales.js';
import { listasUsables } from '../precios/repreciarLinea.js';
import { separarCantidad } from '../venta/codigos.js';
import { esCampoDeTexto, useEscaner } from '../venta/escaner.js';
import { ponerEnEspera, useAccionesMarco } from '../venta/useAccionesMarco.js';
import BuscadorEstandar from './BuscadorEstandar.jsx';
import ColumnaAcciones from './ColumnaAcciones.jsx';
import DialogoCantidad from './DialogoCantidad.jsx';
import TablaLineas from './TablaLineas.jsx';
import TotalesEstandar from './TotalesEstandar.jsx';
import { crearSugeridor } from './sugerencias.js';
import { variablesPaleta } from './paletas.js';
import { useDivision } from './useDivision.js';

const ES_MAS_MENOS = { '+': 1, '-': -1 };

function useTemaPagina() {
  const [tema, setTema] = useState(() => leerTema());
  useEffect(() => {
    const alTema = (e) => setTema(e.detail?.tema ?? leerTema());
    window.addEventListener(EVENTO_TEMA, alTema);
    return () => window.removeEventListener(EVENTO_TEMA, alTema);
  }, []);
  return tema;
}

export default function ModoEstandar({
  venta, acciones: accionesMarco, abrirDialogo, abrirDescuento, cajero, rubro, mostrarAviso, onVista, onCerrarSesion, cuentasAbiertas = [], cuenta = null,
}) {
  const { estado, acciones } = venta;
  const campo = venta.campoBusqueda;
  const contenedor = useRef(null);
  const [texto, setTexto] = useState('');
  const [resaltado, setResaltado] = useState(0);
  const [abierta, setAbierta] = useState(false);
  const [seleccion, setSeleccion] = useState(-1);
  const [cantidadPara, setCantidadPara] = useState(null);
  const [guardandoCliente, setGuardandoCliente] = useState(false);
  const division = useDivision(contenedor);
  const tema = useTemaPagina();
  const precuenta = useOperacion('ImprimirPrecuenta');
  const restaurante = rubro !== 'general';
  const usables = listasUsables(estado);
  const carrito = estado.carrito;
  const lineaSeleccionada = seleccion >= 0 ? carrito[seleccion] : undefined;

  useAccionesMarco(accionesMarco, venta, cuenta);
  useEscaner(acciones.aceptarCodigo);

  const sugerir = useMemo(() => crearSugeridor(estado.catalogo), [estado.catalogo]);
  const sugerencias = useMemo(() => sugerir(texto), [sugerir, texto]);
  // Set before the browser paints: a key pressed right after the list or a
  // new line shows must find the highlight and the selection already moved.
  useLayoutEffect(() => {
    setAbierta(sugerencias.length > 0);
    setResaltado(0);
  }, [sugerencias, texto]);

  useLayoutEffect(() => { setSeleccion(carrito.length - 1); }, [carrito.length]);

  const enfocar = useCallback(() => campo.current?.focus(), [campo]);
  const limpiar = () => {
    setTexto('');
    setAbierta(false);
    enfocar();
  };
  const agregar = (producto, cantidad) => {
    acciones.agregar(producto, cantidad);
    limpiar();
  };

  const notaDe = (l) => { if (l) acciones.abrirNota(claveLinea(l)); };
  const descuentoDe = (l) => abrirDescuento?.(l ? { ambito: 'unitario', clave: claveLinea(l) } : {});
  const cambiarSeleccionada = (paso) => { if (lineaSeleccionada) acciones.cambiarCantidad(claveLinea(lineaSeleccionada), paso); };
  const quitarSeleccionada = () => { if (lineaSeleccionada) acciones.quitarLinea(claveLinea(lineaSeleccionada)); };
  const abrirCantidad = () => { if (lineaSeleccionada) setCantidadPara(claveLinea(lineaSeleccionada)); };
  const hayLineas = () => venta.leer().carrito.length > 0;
  const pendiente = acciones.avisarProximamente;

  const imprimirPrecuenta = async () => {
    if (cuenta) { await cuenta.imprimirPrecuenta(); return; }
    const mesero = estado.meseros.find((m) => m.id === estado.meseroId)?.nombre ?? '';
    const r = await precuenta.ejecutar(estado.ordenId, estado.clienteNombre, mesero, cajero?.nombre || 'Cajero', venta.lineasParaEnviar(), venta.totales.total, venta.tasa);
    if (!r.ok && !r.ocupada) mostrarAviso?.(false, textoDeError(r.error, 'No se pudo imprimir la precuenta'));
  };
  const guardarCliente = async () => {
    if (guardandoCliente) return;
    setGuardandoCliente(true);
    try { await acciones.guardarCliente(); } finally { setGuardandoCliente(false); }
  };

  const botones = {
    pendiente,
    Campos: cuenta?.Campos,
    abrirDialogo,
    showToast: (texto, tipo) => mostrarAviso?.(tipo !== 'error', texto),
    enfocarBusqueda: enfocar,
    guardandoCliente,
    guardarCliente,
    eliminar: quitarSeleccionada,
    buscar: () => abrirDialogo?.('buscar'),
    cantidad: abrirCantidad,
    nota: () => notaDe(lineaSeleccionada ?? carrito.at(-1)),
    nueva: () => (cuenta ? cuenta.ponerEnEspera() : ponerEnEspera(venta)),
    cobrar: (metodo) => {
      if (!hayLineas()) return;
      if (cuenta?.pagadaCargada()) cuenta.liberarCargada();
      else abrirDialogo?.('cobrar', { metodo });
    },
    descuento: () => descuentoDe(undefined),
    guardar: () => (cuenta ? cuenta.guardarSinImprimir() : pendiente('Guardar cuenta')),
    precuenta: imprimirPrecuenta,
    f9: () => {
      if (!cuenta) pendiente(restaurante ? 'Comanda (Cocina)' : 'Guardar venta');
      else if (restaurante) cuenta.guardarCocina();
      else cuenta.ponerEnEspera();
    },
    reembolso: () => onVista?.('historial'),
    bloquear: () => onCerrarSesion?.(),
    anular: () => (cuenta ? cuenta.vaciarCarrito() : pendiente('Anular orden')),
  };

  // The keys the field answers itself; the frame's listener must not act on
  // the same press as well.
  const FUNCIONES = {
    F2: () => descuentoDe(lineaSeleccionada),
    F3: botones.buscar,
    F4: abrirCantidad,
    F6: acciones.enfocarCliente,
    F7: botones.nota,
    F8: botones.nueva,
    F9: () => { if (hayLineas()) botones.f9(); },
    F10: () => botones.cobrar(''),
  };

  // The field's value as it is now: a scanner types faster than some renders.
  const alTeclearBusqueda = (e) => {
    const valor = e.currentTarget.value;
    const abiertaYa = abierta && sugerencias.length > 0;
    const n = sugerencias.length;
    if (abiertaYa && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
      e.preventDefault();
      setResaltado((r) => (e.key === 'ArrowDown' ? (r + 1) % n : (r - 1 + n) % n));
      return;
    }
    if (abiertaYa && e.key === 'Enter') {
      e.preventDefault();
      agregar(sugerencias[resaltado] ?? sugerencias[0], separarCantidad(valor).cantidad);
      return;
    }
    if (abiertaYa && e.key === 'Escape') {
      e.preventDefault();
      setAbierta(false);
      return;
    }
    if (e.key === 'Enter') {
      e.preventDefault();
      if (recortar(valor) === '') return;
      if (acciones.aceptarCodigo(valor)) limpiar();
      else if (n > 0) agregar(sugerencias[0], 1);
      return;
    }
    const funcion = FUNCIONES[e.key];
    if (funcion) {
      e.preventDefault();
      e.stopPropagation();
      funcion();
      return;
    }
    if (abiertaYa || carrito.length === 0) return;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      const paso = e.key === 'ArrowDown' ? 1 : -1;
      setSeleccion((s) => Math.min(carrito.length - 1, Math.max(0, s + paso)));
    } else if (e.key === 'Delete' || e.key === 'Supr') {
      e.preventDefault();
      quitarSeleccionada();
    } else if (ES_MAS_MENOS[e.key] && valor === '') {
      e.preventDefault();
      cambiarSeleccionada(ES_MAS_MENOS[e.key]);
    }
  };

  // Typing anywhere else in the window goes to the search.
  const teclas = useRef(null);
  teclas.current = (e) => {
    if (cantidadPara || hayCapaModal() || e.ctrlKey || e.altKey || e.metaKey) return;
    if (esCampoDeTexto(e.target) || esCampoDeTexto(document.activeElement)) return;
    if (e.key === 'Backspace') {
      e.preventDefault();
      setTexto((t) => t.slice(0, -1));
      enfocar();
      return;
    }
    if (e.key.length !== 1) return;
    if (ES_MAS_MENOS[e.key] && texto === '' && lineaSeleccionada) {
      e.preventDefault();
      cambiarSeleccionada(ES_MAS_MENOS[e.key]);
      return;
    }
    if (e.key === ' ' && recortar(texto) === '') return;
    e.preventDefault();
    const nuevo = texto + e.key;
    setTexto(nuevo);
    const el = campo.current;
    el?.focus();
    requestAnimationFrame(() => { if (el?.value === nuevo) el.setSelectionRange?.(nuevo.length, nuevo.length); });
  };
  useEffect(() => {
    const alTeclear = (e) => teclas.current(e);
    window.addEventListener('keydown', alTeclear);
    return () => window.removeEventListener('keydown', alTeclear);
  }, []);

  const lineaCantidad = cantidadPara ? carrito.find((l) => claveLinea(l) === cantidadPara) : null;
  const cerrarCantidad = () => {
    setCantidadPara(null);
    setTimeout(enfocar, 0);
  };

  return (
    <div ref={contenedor} data-testid="modo-estandar" data-paleta={tema} style={variablesPaleta(tema)}
      className="flex h-full min-h-0 bg-[var(--e-fondo)] text-[var(--e-texto)]">
      <section aria-label="Orden" style={{ width: `${division.pct}%` }} className="flex min-h-0 shrink-0 flex-col gap-2 p-2">
        <BuscadorEstandar campo={campo} texto={texto} onTexto={setTexto} onTeclear={alTeclearBusqueda}
          sugerencias={sugerencias} abierta={abierta} resaltado={resaltado} onResaltar={setResaltado}
          onElegir={(p) => agregar(p, 1)} />
        <TablaLineas venta={venta} seleccion={seleccion} usables={usables}
          onSeleccionar={(i) => { setSeleccion(i); enfocar(); }} onNota={notaDe} onDescuento={descuentoDe} />
        <TotalesEstandar venta={venta} restaurante={restaurante} />
      </section>
      <div role="separator" aria-orientation="vertical" aria-valuenow={division.pct}
        title="Arrastra para ajustar el tamaño a voluntad / Doble clic para restablecer (60% / 40%)"
        onMouseDown={division.empezar} onTouchStart={division.empezar} onDoubleClick={division.restablecer}
        className={`w-2 shrink-0 cursor-col-resize touch-none ${division.arrastrando ? 'bg-[var(--e-acento)]' : 'bg-[var(--e-borde)] hover:bg-[var(--e-acento)]'}`} />
      <section aria-label="Cobro y acciones" className="flex min-h-0 min-w-0 flex-1 flex-col">
        <ColumnaAcciones venta={venta} restaurante={restaurante} usables={usables} haySeleccion={Boolean(lineaSeleccionada)}
          guardando={Boolean(estado.ocupado)} cuentasGuardadas={cuentasAbiertas.length} precuentaPendiente={precuenta.pendiente} a={botones} />
      </section>
      {lineaCantidad && <DialogoCantidad linea={lineaCantidad} onAplicar={acciones.fijarCantidad} onCerrar={cerrarCantidad} />}
    </div>
  );
}
