// The cloud line of a window or dialog that asks the cloud only while it is
// open: it looks for the cloud from when it shows, not from the page's start.
import { useAlcanceNube } from './alcanceNube.js';
import AvisoNube from './AvisoNube.jsx';

export default function LineaNube({ texto, className }) {
  const alcance = useAlcanceNube();
  return <AvisoNube alcance={alcance} texto={texto} className={className} />;
}
