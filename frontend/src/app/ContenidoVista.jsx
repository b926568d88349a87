// Which screen each view shows; an unknown view shows the initial one.
import { registro } from './registro.js';
import { vistaDe } from './vistas.js';

export default function ContenidoVista({ vista, ...props }) {
  const Pantalla = vistaDe(registro, vista)?.Componente;
  return Pantalla ? <Pantalla {...props} /> : null;
}
