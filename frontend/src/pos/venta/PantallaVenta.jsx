// The sale counter in the visual mode: search, chips and the product grid
// beside the cart panel. The sale itself is the main screen's (`venta`).
import { useEffect, useRef } from 'react';
import { hayCapaModal } from '../../core/marco/capas.js';
import { recortar } from '../../core/texto/texto.js';
import { useEscaner, esCampoDeTexto } from './escaner.js';
import { useAccionesMarco } from './useAccionesMarco.js';
import { FLECHAS, moverResaltado, teclearEnBusqueda } from './tecladoCuadricula.js';
import BarraBusqueda from './BarraBusqueda.jsx';
import CuadriculaProductos from './CuadriculaProductos.jsx';
import PanelCarrito from './PanelCarrito.jsx';

export default function PantallaVenta({ venta, diseno, columnas, acciones: accionesMarco, abrirDialogo, abrirDescuento, cajero, rubro, mostrarAviso, cuenta }) {
  const { estado, acciones, filtrados, categorias, tasa, campoBusqueda } = venta;
  const cuadricula = useRef(null);
  const visual = diseno !== 'estandar';

  const lineasPorProducto = new Map();
  for (const l of estado.carrito) if (!lineasPorProducto.has(l.producto_id)) lineasPorProducto.set(l.producto_id, l);

  useAccionesMarco(accionesMarco, venta, cuenta);

  const resaltar = (i) => {
    acciones.setResaltado(i);
    cuadricula.current?.mostrar(i);
  };
  const agregarResaltado = (i) => {
    const p = filtrados[i];
    if (!p) return;
    acciones.agregar(p);
    acciones.setBusqueda('');
    acciones.setResaltado(-1);
  };

  useEscaner(acciones.aceptarCodigo);

  // The grid's keys from outside any field.
  const teclas = useRef(null);
  teclas.current = (e) => {
    if (e.defaultPrevented || hayCapaModal() || esCampoDeTexto(e.target) || esCampoDeTexto(document.activeElement)) return;
    if (FLECHAS.has(e.key)) {
      e.preventDefault();
      resaltar(moverResaltado(estado.resaltado, e.key, filtrados.length, columnas));
    } else if (e.key === 'Enter' && estado.resaltado >= 0) {
      e.preventDefault();
      agregarResaltado(estado.resaltado);
    } else if (e.key === 'Escape') {
      acciones.setResaltado(-1);
    } else if (visual) {
      const texto = teclearEnBusqueda(estado.busqueda, e);
      if (texto === null) return;
      e.preventDefault();
      acciones.setBusqueda(texto);
      const campo = campoBusqueda.current;
      campo?.focus();
      // Only while nothing more was typed: a scanner may already be writing.
      requestAnimationFrame(() => {
        if (campo?.value === texto) campo.setSelectionRange?.(texto.length, texto.length);
      });
    }
  };
  useEffect(() => {
    const alTeclear = (e) => teclas.current(e);
    window.addEventListener('keydown', alTeclear);
    return () => window.removeEventListener('keydown', alTeclear);
  }, []);

  // Read from the field and the sale as they are now: a scanner types
  // faster than some renders.
  const alTeclearBusqueda = (e) => {
    const { resaltado } = venta.leer();
    if (FLECHAS.has(e.key)) {
      e.preventDefault();
      resaltar(moverResaltado(resaltado, e.key, filtrados.length, columnas));
    } else if (e.key === 'Escape') {
      acciones.setBusqueda('');
      acciones.setResaltado(-1);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const texto = e.currentTarget.value;
      if (resaltado <= 0 && acciones.aceptarCodigo(texto)) {
        acciones.setBusqueda('');
        acciones.setResaltado(-1);
      } else if (resaltado >= 0) agregarResaltado(resaltado);
      else if (recortar(texto) !== '') agregarResaltado(0);
    }
  };

  const alTexto = (texto) => {
    acciones.setBusqueda(texto);
    cuadricula.current?.arriba();
  };

  return (
    <div className="flex h-full min-h-0 gap-3 p-1">
      <section aria-label="Catálogo" className="flex min-h-0 min-w-0 flex-1 flex-col gap-3">
        <BarraBusqueda
          campo={campoBusqueda}
          texto={estado.busqueda}
          onTexto={alTexto}
          onTeclear={alTeclearBusqueda}
          onLimpiar={() => { acciones.setBusqueda(''); campoBusqueda.current?.focus(); }}
          onBuscar={() => abrirDialogo?.('buscar')}
          categorias={categorias}
          categoria={estado.categoria}
          onCategoria={acciones.setCategoria}
        />
        <CuadriculaProductos
          ref={cuadricula}
          productos={filtrados}
          columnas={columnas}
          cargando={estado.cargando}
          resaltado={estado.resaltado}
          lineasPorProducto={lineasPorProducto}
          similaresDe={venta.contarSimilares}
          tasa={tasa}
          onAgregar={(p) => { acciones.setResaltado(-1); acciones.agregar(p); }}
          onQuitar={acciones.quitarProducto}
          onGrupo={(g) => alTexto(g)}
        />
      </section>
      <div className="hidden w-[24rem] shrink-0 lg:flex xl:w-[27rem]">
        <PanelCarrito venta={venta} cuenta={cuenta} rubro={rubro} cajero={cajero} abrirDialogo={abrirDialogo} abrirDescuento={abrirDescuento} mostrarAviso={mostrarAviso} />
      </div>
    </div>
  );
}
