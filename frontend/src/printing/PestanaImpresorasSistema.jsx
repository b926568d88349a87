// The tab "Impresoras del Sistema": which printer takes receipts, credit
// payments and kitchen orders.
import FilaImpresora from './FilaImpresora.jsx';

const claseFormato = 'btn-tactile min-h-11 rounded-xl border border-indigo-500/60 px-4 py-2 text-sm font-semibold text-indigo-300 hover:bg-indigo-600/20 disabled:opacity-40';

export default function PestanaImpresorasSistema({ v, poner, instaladas, estacion, onElegirCocina, onEditor, onIrAEstaciones, onGuardar, guardando }) {
  return (
    <div className="space-y-3">
      <FilaImpresora etiqueta="Imprimir recibo" nombreLista="Impresora de recibos" impresora={v.impresoraRecibo} instaladas={instaladas} onElegir={poner('impresoraRecibo')}>
        <button type="button" className={claseFormato} disabled={!v.impresoraRecibo} onClick={() => onEditor('recibo')}>Formato de ticket</button>
      </FilaImpresora>
      <FilaImpresora etiqueta="Imprimir pagos de crédito" nombreLista="Impresora de pagos de crédito" impresora={v.impresoraCredito} instaladas={instaladas} onElegir={poner('impresoraCredito')}>
        {!v.impresoraCredito && <span className="text-sm text-suave">Opcional</span>}
      </FilaImpresora>
      <FilaImpresora etiqueta={`Impr. comandas (${estacion || 'General'})`} nombreLista="Impresora de comandas" impresora={v.impresoraCocina} instaladas={instaladas} onElegir={onElegirCocina}>
        <button type="button" className={claseFormato} disabled={!v.impresoraCocina} onClick={() => onEditor('cocina')}>Formato de comanda</button>
      </FilaImpresora>

      {/* At the left: the tour's invitation takes the bottom right corner. */}
      <div className="flex">
        <button type="button" onClick={onGuardar} disabled={guardando} className="btn-tactile min-h-11 rounded-xl bg-indigo-600 px-5 py-2.5 font-semibold text-white hover:bg-indigo-500 disabled:opacity-60">
          {guardando ? 'Guardando...' : 'Guardar selección'}
        </button>
      </div>

      <div className="rounded-xl border border-indigo-500/30 bg-indigo-500/10 p-4 text-sm">
        <p className="font-semibold">¿Tienes varias estaciones o áreas de impresión?</p>
        <p className="mt-1 text-suave">
          {'Ve a la pestaña '}
          <button type="button" className="-my-3 py-3 font-semibold text-indigo-300 underline" onClick={onIrAEstaciones}>Estaciones de Impresión</button>
          {' para personalizar los nombres de tus áreas según tu negocio (ej: '}
          <strong>Parrilla, Pizza, Barra, Cocina, Almacén Insumos, Almacén Ferretería, Despacho, etc.</strong>
          {') y asignar qué categorías y productos se imprimen en cada una.'}
        </p>
      </div>
    </div>
  );
}
