// The new-waiter state the picker's free-text "Guardar" and the dialog share:
// the name, the saving flag (one creation per click) and what a success does.
import { useCallback, useState } from 'react';
import { useEnExclusiva } from '../../core/comun/useEnExclusiva.js';
import { crearMesero } from './meseros.js';

export function useAltaMesero({ puente, showToast, alCrear }) {
  const [nombre, setNombre] = useState('');
  const { ocupado, enExclusiva } = useEnExclusiva();
  const crear = useCallback((texto) => enExclusiva(async () => {
    let lista = [];
    const creado = await crearMesero(puente, texto, { showToast, alRecargar: (l) => { lista = l; } });
    if (creado === null) return null;
    setNombre('');
    alCrear?.(creado, lista);
    return creado;
  }), [puente, showToast, alCrear, enExclusiva]);
  return { nombre, setNombre, guardando: ocupado, crear };
}
