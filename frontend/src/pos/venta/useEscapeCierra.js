// Escape closes the layer while it is open.
import { useEffect } from 'react';

export function useEscapeCierra(abierto, onCerrar) {
  useEffect(() => {
    if (!abierto) return undefined;
    const alTeclear = (e) => { if (e.key === 'Escape') onCerrar(); };
    window.addEventListener('keydown', alTeclear);
    return () => window.removeEventListener('keydown', alTeclear);
  }, [abierto, onCerrar]);
}
