// What the page shows until the first settings answer: the logo on the
// page's background, so no face shows before it is known to be the right one.
import { Store } from 'lucide-react';

export default function CaraArranque() {
  return (
    <div role="status" aria-label="Iniciando Tarvo POS" className="flex h-full items-center justify-center bg-lienzo text-indigo-400">
      <Store size={56} aria-hidden="true" />
    </div>
  );
}
