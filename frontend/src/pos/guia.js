// The guided tour of the sale counter and the sales history: each area's
// invitation and steps. Selector lists are tried left to right; later entries
// are fallbacks for screens that do not carry `data-tour` marks.

export const MODULOS_GUIA = [
  {
    id: 'catalogo',
    // A view or tab without a tour of its own shows this one.
    porDefecto: true,
    name: 'Punto de Venta',
    badge: 'Caja',
    description: 'Búsqueda ágil con láser, catálogo táctil y cobro multimoneda en dólares y bolívares.',
    steps: [
      {
        id: 'cat-search',
        targetSelector: '[data-tour="pos-buscador"], input[placeholder*="buscar" i]',
        title: 'Buscador y Escáner Láser (F3)',
        instruction: 'Pulsa F3 para buscar por nombre o escanea con pistola de código de barras directamente sin tocar la pantalla.',
        tip: 'Presiona la tecla ESC para limpiar el buscador y volver al menú principal.',
      },
      {
        id: 'cat-grid',
        targetSelector: '[data-tour="pos-grid-productos"], [data-tour="pos-categorias"]',
        title: 'Catálogo Táctil y Modificadores',
        instruction: 'Toca cualquier producto para añadirlo a la orden. Si tiene receta, se abrirán sus notas para cocina o barra.',
        tip: 'Usa las pestañas superiores de categorías para navegar rápido entre bebidas, platos o combos.',
      },
      {
        id: 'cat-carrito',
        targetSelector: '[data-tour="pos-carrito-panel"], [data-tour="pos-boton-cobrar"]',
        title: 'Orden y Cobro Multimoneda',
        instruction: 'Verifica los montos en USD ($) y Bolívares calculados según la tasa del día y pulsa "Cobrar".',
        tip: 'El módulo de cobro calcula el vuelto exacto al instante en divisas o bolívares.',
      },
    ],
  },
  {
    id: 'historial',
    name: 'Historial de Ventas',
    badge: 'Historial',
    description: 'Auditoría de tickets emitidos, reimpresión para clientes y anulación con clave supervisor.',
    steps: [
      {
        id: 'hist-tabla',
        targetSelector: 'table, div[class*="overflow"]:has(table), div:has(input[placeholder*="buscar" i])',
        title: 'Registro de Ventas del Turno',
        instruction: 'Consulta cada recibo emitido en el día con su número de ticket, hora, cajero y forma de pago.',
        tip: 'Usa el buscador para localizar facturas por monto, cliente o identificador de ticket.',
      },
      {
        id: 'hist-acciones',
        targetSelector: 'button:has(svg.lucide-printer), button:has-text("Reimprimir"), tr:first-child button',
        title: 'Reimpresión y Anulaciones',
        instruction: 'Reimprime una copia del ticket térmico o anula una transacción errónea ingresando tu clave.',
        tip: 'Las anulaciones reincorporan de inmediato el producto al stock y descuentan el monto del arqueo.',
      },
    ],
  },
];
