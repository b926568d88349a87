// The unit price of an editable product, typed in place on its cart line.
import { useRef, useState } from 'react';
import { Pencil } from 'lucide-react';
import CampoNumerico from '../../core/campos/CampoNumerico.jsx';
import { dosDecimales } from '../cobro/importes.js';

export default function PrecioEditable({ linea, onFijar }) {
  const [texto, setTexto] = useState(null);
  const hecho = useRef(false);
  if (texto === null) {
    return (
      <button type="button" title="Editar precio" aria-label="Editar precio" onClick={() => { hecho.current = false; setTexto(dosDecimales(linea.precio_unitario)); }}
        className="min-h-11 min-w-11 rounded-md p-1 text-suave hover:bg-elevado hover:text-texto"><Pencil size={12} /></button>
    );
  }
  // Enter, Escape and leaving the field each end the edit once.
  const terminar = (valor) => {
    if (hecho.current) return;
    hecho.current = true;
    if (valor !== undefined) onFijar(linea.producto_id, valor);
    setTexto(null);
  };
  return (
    <CampoNumerico
      autoFocus
      allowNegative
      aria-label="Precio unitario"
      value={texto}
      onValueChange={(t) => setTexto(t)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') { e.preventDefault(); terminar(e.currentTarget.value); }
        else if (e.key === 'Escape') { e.stopPropagation(); terminar(); }
      }}
      onBlur={(e) => terminar(e.currentTarget.value)}
      className="w-20 rounded-md border border-indigo-500 bg-pozo px-1.5 py-0.5 text-xs text-texto outline-none"
    />
  );
}
