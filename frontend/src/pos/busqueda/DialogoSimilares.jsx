// "Cambiar por Producto Similar": a cart line swapped for another product
// of its group, keeping the quantity.
import { useId, useState } from 'react';
import { Replace, X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { coincideBusqueda } from '../../core/busqueda/busqueda.js';
import { claveLinea } from '../descuentos/totales.js';
import { bs, dos } from '../venta/formato.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';
import { alternativasDe, textoDiferencia } from './similares.js';

const FILTRO_DESDE = 3;

function textoStock(p) {
  if (p.stock == null || p.stock === '') return null;
  const n = Number(p.stock) || 0;
  return n > 0 ? `${n} disp.` : 'Agotado';
}

function Contenido({ venta, linea, onCerrar }) {
  const titulo = useId();
  const { estado, acciones, tasa } = venta;
  const [filtro, setFiltro] = useState('');
  const producto = venta.productoDe?.(linea.producto_id) ?? linea;
  const todas = alternativasDe(estado.catalogo, producto);
  const alternativas = todas.filter((p) => coincideBusqueda(p.nombre, filtro) || coincideBusqueda(p.codigo_barras, filtro));
  const cantidad = Number(linea.cantidad) || 0;
  const conBs = tasa > 1;
  const cerrar = () => { setFiltro(''); onCerrar(); };
  useEscapeCierra(true, cerrar);

  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm" onClick={(e) => { if (e.target === e.currentTarget) cerrar(); }}>
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada relative flex max-h-full w-full max-w-lg flex-col gap-3 rounded-2xl border border-borde bg-panel p-5 shadow-2xl">
        <button type="button" aria-label="Cerrar" title="Cerrar" onClick={cerrar} className="absolute top-3 right-3 min-h-11 min-w-11 rounded-lg p-1.5 text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        <div>
          <h2 id={titulo} className="flex items-center gap-2 text-lg font-bold"><Replace size={18} /> Cambiar por Producto Similar</h2>
          <p className="text-xs text-suave">Sustituye en el carrito manteniendo la cantidad ({cantidad} {cantidad === 1 ? 'unidad' : 'unidades'})</p>
        </div>
        <div className="flex items-center justify-between gap-2 rounded-xl border border-borde bg-elevado p-3">
          <div className="min-w-0">
            <p className="text-[11px] font-semibold text-suave">Producto actual: {producto.grupo_similar}</p>
            <p className="truncate text-sm font-bold">{linea.nombre}</p>
          </div>
          <div className="shrink-0 text-right">
            <p className="text-[11px] text-suave">Precio Actual</p>
            <p className="text-sm font-bold">${dos(linea.precio_unitario)}{conBs && <span className="ml-1 text-xs font-normal text-suave">(Bs {bs(linea.precio_unitario, tasa)})</span>}</p>
          </div>
        </div>
        {todas.length > FILTRO_DESDE && (
          <input type="text" autoComplete="off" aria-label="Filtrar alternativas" placeholder="Buscar entre alternativas similares..." value={filtro}
            onChange={(e) => setFiltro(e.target.value)} className="min-h-11 w-full rounded-xl border border-borde bg-pozo px-3 py-2 text-sm outline-none focus:border-indigo-500" />
        )}
        <ul aria-label="Alternativas" className="min-h-0 flex-1 space-y-2 overflow-y-auto">
          {alternativas.length === 0 ? (
            <li className="py-6 text-center text-sm text-suave">No se encontraron alternativas disponibles</li>
          ) : alternativas.map((p) => {
            const stock = textoStock(p);
            return (
              <li key={p.producto_id} className="flex items-center justify-between gap-2 rounded-xl border border-borde p-2.5">
                <div className="min-w-0">
                  <p className="truncate text-sm font-semibold">{p.nombre}</p>
                  <p className="text-[11px] text-suave">
                    {stock && <span className={Number(p.stock) > 0 ? 'text-green-500' : 'text-red-500'}>{stock}</span>}
                    {stock && p.codigo_barras ? ' · ' : ''}{p.codigo_barras}
                  </p>
                </div>
                <div className="shrink-0 text-right">
                  <p className="text-sm font-bold">${dos(p.precio_venta)}{conBs && <span className="ml-1 text-xs font-normal text-suave">Bs {bs(p.precio_venta, tasa)}</span>}</p>
                  <p className="text-[11px] font-semibold" data-testid="diferencia-precio">{textoDiferencia(p.precio_venta, linea.precio_unitario)}</p>
                </div>
                <button type="button" onClick={() => acciones.reemplazarPorSimilar(claveLinea(linea), p)}
                  className="min-h-11 min-w-11 shrink-0 rounded-lg bg-indigo-600 px-3 py-1.5 text-xs font-bold text-white">Cambiar</button>
              </li>
            );
          })}
        </ul>
        <button type="button" onClick={cerrar} className="min-h-11 rounded-xl border border-borde bg-elevado py-2 text-sm font-semibold">Cerrar</button>
      </div>
    </div>
  );
}

// Open while the sale names the line to replace.
export default function DialogoSimilares({ venta }) {
  const clave = venta?.estado.similaresPara;
  if (!clave) return null;
  const linea = venta.estado.carrito.find((l) => claveLinea(l) === clave);
  if (!linea) return null;
  return <Contenido venta={venta} linea={linea} onCerrar={venta.acciones.cerrarSimilares} />;
}
