// How many of a long list's `total` items to draw: the first `primeras` in
// the frame that opens the screen, every one once that frame is painted. A
// screen of a hundred rows appears with the rows in sight and lays out the
// rest right after, instead of making the click wait for all of them. Once
// the whole list has been drawn it stays whole (a search, "more" rows).
import { useEffect, useState } from 'react';
import { trasPintar } from './trasPintar.js';

export function usePorPartes(total, primeras = 30) {
  const [entera, setEntera] = useState(false);
  const partida = !entera && total > primeras;
  useEffect(() => {
    if (!partida) return undefined;
    return trasPintar(() => setEntera(true));
  }, [partida]);
  return partida ? primeras : total;
}
