// Which screen each view shows; an unknown view shows the initial one. The
// screen also gets the tabs that other subsystems add to it.
import { registro } from './registro.js';
import { vistaDe } from './vistas.js';

export default function ContenidoVista({ vista, ...props }) {
  const actual = vistaDe(registro, vista);
  const Pantalla = actual?.Componente;
  return Pantalla ? <Pantalla pestanas={registro.pestanasDe(actual.id)} {...props} /> : null;
}
