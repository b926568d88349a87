// The pairing code to read out to the waiters, with its copy button (a
// check mark for 2 s once copied).
import { Check, Copy } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';

export const MARCA_COPIADO_MS = 2000;

export default function CajaCodigo({ codigo, showToast }) {
  const [copiado, setCopiado] = useState(false);
  const temporizador = useRef(null);
  useEffect(() => () => clearTimeout(temporizador.current), []);
  const copiar = async () => {
    try {
      await navigator.clipboard.writeText(codigo);
    } catch (e) {
      console.error('Error copiando el código:', e);
      showToast('No se pudo copiar el código al portapapeles', 'error');
      return;
    }
    setCopiado(true);
    clearTimeout(temporizador.current);
    temporizador.current = setTimeout(() => setCopiado(false), MARCA_COPIADO_MS);
  };
  return (
    <section aria-label="Código de Conexión del Terminal" className="rounded-2xl border border-indigo-500/40 bg-indigo-500/10 p-5">
      <h3 className="font-bold">Código de Conexión del Terminal</h3>
      <p className="text-sm text-suave">Los meseros introducen este código en la app para conectarse a esta caja.</p>
      <div className="mt-4 flex items-center gap-4">
        <output aria-label="Código del terminal" className="flex-1 rounded-xl border border-borde bg-pozo px-4 py-3 text-center font-mono text-3xl font-bold tracking-[0.3em] text-indigo-300">
          {codigo || '——'}
        </output>
        <button type="button" title="Copiar código" aria-label="Copiar código" disabled={!codigo} onClick={copiar}
          className="btn-tactile flex min-h-14 min-w-14 items-center justify-center rounded-xl border border-borde bg-elevado text-texto disabled:opacity-40">
          {copiado ? <Check size={22} className="text-emerald-400" aria-label="Copiado" /> : <Copy size={22} aria-hidden="true" />}
        </button>
      </div>
    </section>
  );
}
