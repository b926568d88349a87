// Which screen each view shows; an unknown view shows the initial one. The
// screen also gets the tabs that other subsystems add to it.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { registro } from './registro.js';
import { vistaDe } from './vistas.js';
import { trasPintar } from '../core/comun/trasPintar.js';

// The screen just left stays, hidden and as it was drawn, until the new one
// has been painted: taking a large screen apart inside the click that leaves
// it would delay the new screen's first frame.
export default function ContenidoVista({ vista, ...props }) {
  const actual = vistaDe(registro, vista);
  const Pantalla = actual?.Componente;
  const elemento = Pantalla ? <Pantalla pestanas={registro.pestanasDe(actual.id)} {...props} /> : null;
  const dibujado = useRef(null);
  const [estado, setEstado] = useState({ id: actual?.id, saliente: null });
  let { saliente } = estado;
  if (estado.id !== actual?.id) {
    saliente = dibujado.current?.id === estado.id ? dibujado.current : null;
    setEstado({ id: actual?.id, saliente });
  }
  useLayoutEffect(() => { dibujado.current = { id: actual?.id, elemento }; });
  useEffect(() => {
    const s = estado.saliente;
    if (!s) return undefined;
    return trasPintar(() => setEstado((e) => (e.saliente === s ? { ...e, saliente: null } : e)));
  }, [estado.saliente]);
  return (
    <>
      {saliente && <div key={saliente.id} hidden>{saliente.elemento}</div>}
      {elemento && <div key={actual.id} className="contents">{elemento}</div>}
    </>
  );
}
