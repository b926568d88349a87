// The guided tour of the tables view: each area's invitation and steps.
// Selector lists are tried left to right; later entries are fallbacks for
// screens that do not carry `data-tour` marks.

export const MODULOS_GUIA = [
  {
    id: 'mesas',
    name: 'Salón y Mesas',
    badge: 'Mesas',
    description: 'Control de mesas activas, comandas enviadas por meseros y emisión de pre-cuentas.',
    steps: [
      {
        id: 'mesas-grid',
        targetSelector: 'div.grid:has(> div[class*="border"]), div:has(> h3:has-text("mesa")), [data-tour="pos-tab-mesas"]',
        title: 'Plano Visual de Mesas',
        instruction: 'Supervisa las cuentas abiertas en sala: su tiempo de consumo y las comandas en preparación.',
        tip: 'El color del marco te indica si la mesa acaba de pedir o lleva tiempo esperando.',
      },
      {
        id: 'mesas-precuenta',
        targetSelector: 'button:has(svg), button:has-text("Pre-cuenta"), [data-tour="pos-tab-mesas"]',
        title: 'Pre-cuenta y Traslado a Caja',
        instruction: 'Imprime el comprobante de pre-cuenta para entregar a la mesa y traslada la cuenta a caja para cobrar.',
        tip: 'Al registrar el cobro en caja, la mesa pasa a estado libre en tiempo real.',
      },
    ],
  },
];
