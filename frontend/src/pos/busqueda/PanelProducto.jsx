// The selected result: its price in dollars and bolívares, its notes, its
// alternatives (each added with a click) and its stock.
import { textoBs } from '../../core/texto/bolivares.js';
import { notasDe } from '../venta/carrito.js';
import { dos } from '../venta/formato.js';
import VentanaFilas from './VentanaFilas.jsx';

// A large group scrolls in a windowed list; each row keeps a gap below it.
const ALTO_ALTERNATIVA = 58;
const claveProducto = (p) => p.producto_id;
// The terminal may keep no stock: none known is "N/A", never a sold-out 0.
const conocido = (stock) => stock != null && stock !== '';
const textoStock = (stock) => (conocido(stock) ? Number(stock) || 0 : 'N/A');

export default function PanelProducto({ producto: p, alternativas, tasa, onAgregar }) {
  if (!p) return <aside aria-label="Producto seleccionado" className="hidden w-[26rem] shrink-0 md:block" />;
  const precio = Number(p.precio_venta) || 0;
  const notas = notasDe(p);
  const stock = textoStock(p.stock);
  const colorStock = !conocido(p.stock) ? 'text-suave' : stock > 0 ? 'text-green-500' : 'text-red-500';
  return (
    <aside aria-label="Producto seleccionado" className="flex w-full shrink-0 flex-col gap-4 overflow-y-auto rounded-2xl border border-borde bg-elevado p-4 md:w-[26rem]">
      <div>
        <h3 className="text-xl font-black leading-tight">{p.nombre}</h3>
        <p className="mt-1 text-2xl font-bold text-indigo-500">
          ${dos(precio)} <span className="text-base font-semibold text-suave">/ Bs {textoBs(precio, tasa)}</span>
        </p>
      </div>
      {notas.length > 0 && (
        <section>
          <h4 className="text-xs font-bold uppercase text-suave">Descripción / Notas</h4>
          <p className="mt-1 text-sm">{notas.join(', ')}</p>
        </section>
      )}
      {alternativas.length > 0 && (
        <section>
          <h4 className="text-xs font-bold uppercase text-suave">Productos Similares / Alternativas ({alternativas.length})</h4>
          <p className="text-[11px] text-suave">Grupo: {p.grupo_similar}</p>
          <VentanaFilas
            aria-label="Alternativas"
            className="mt-2 max-h-72"
            elementos={alternativas}
            altoFila={ALTO_ALTERNATIVA}
            clave={claveProducto}
            fila={(a) => (
              <button type="button" title="Clic para agregar esta alternativa a la orden" onClick={() => onAgregar(a)}
                className="flex h-[3.25rem] w-full items-center justify-between gap-2 rounded-lg border border-borde bg-panel px-3 text-left text-sm hover:border-indigo-500">
                <span className="min-w-0">
                  <span className="block truncate font-semibold">{a.nombre}</span>
                  <span className="text-[11px] text-suave">Stock: {textoStock(a.stock)}</span>
                </span>
                <span className="shrink-0 font-bold">${dos(a.precio_venta)}</span>
              </button>
            )}
          />
        </section>
      )}
      <p className="mt-auto text-sm font-semibold">
        Disponible en Inventario: <span data-testid="stock-producto" className={colorStock}>{stock}</span>
      </p>
    </aside>
  );
}
