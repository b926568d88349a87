// "Acciones de Venta": the change and how the receipt reaches the customer.
// Only its button prints; finishing the sale never does.
import { useId } from 'react';
import { Mail, Printer, X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { avisoSistema } from '../../core/dialogos/confirmar.js';
import { dos } from '../venta/formato.js';
import { argumentosRecibo } from './finalizar.js';
import { pedirSiHay } from './apertura.js';
import { textoDeError } from '../../core/texto/texto.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';
import { formatoBs } from '../../core/texto/bolivares.js';

// `resultado`: {cambio, cambioBs, recibo}. A receipt that cannot be printed
// (no printer set, the printer away) says why; the dialog stays open.
export default function DialogoAccionesVenta({ resultado, ops, showToast, onCerrar }) {
  const titulo = useId();
  useEscapeCierra(true, onCerrar);
  const imprimir = () => {
    pedirSiHay(ops, 'ImprimirRecibo', ...argumentosRecibo(resultado.recibo)).catch((e) => showToast?.(textoDeError(e, 'No se pudo imprimir el recibo'), 'error'));
  };
  const boton = 'min-h-11 w-full rounded-xl px-4 py-3 text-sm font-bold flex items-center justify-center gap-2';
  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm">
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada relative w-full max-w-sm space-y-4 rounded-2xl border border-borde bg-panel p-6 text-center shadow-2xl">
        <button type="button" aria-label="Cerrar" onClick={onCerrar} className="absolute top-2 right-2 flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        <h2 id={titulo} className="text-lg font-bold">Acciones de Venta</h2>
        <div className="rounded-xl bg-pozo p-3">
          <p className="text-sm text-suave">Cambio:</p>
          <p className="text-3xl font-black text-green-500" data-testid="cambio-usd">${dos(resultado.cambio)}</p>
          <p className="text-sm text-suave" data-testid="cambio-bs">= Bs {formatoBs(resultado.cambioBs)}</p>
        </div>
        <p className="text-sm">¿Cómo desea entregar el recibo al cliente?</p>
        <button type="button" onClick={imprimir} className={`${boton} bg-indigo-600 text-white`}><Printer size={16} /> Imprimir Recibo Térmico</button>
        <button type="button" onClick={() => avisoSistema('Envío por email en desarrollo')} className={`${boton} border border-borde bg-elevado`}><Mail size={16} /> Enviar por Correo Electrónico</button>
        <button type="button" onClick={onCerrar} className={`${boton} bg-green-600 text-white`}>Hecho (Finalizar)</button>
      </div>
    </div>
  );
}
