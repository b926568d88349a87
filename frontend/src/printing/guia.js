// The guided tour of the printer settings: each area's invitation and steps.
// Selector lists are tried left to right; later entries are fallbacks for
// screens that do not carry `data-tour` marks.

export const MODULOS_GUIA = [
  {
    id: 'impresoras',
    name: 'Hardware e Impresoras',
    badge: 'Hardware',
    description: 'Configuración de impresoras térmicas de tickets y estaciones automáticas de comandas.',
    steps: [
      {
        id: 'imp-sistema',
        targetSelector: 'button:has-text("Impresoras del Sistema"), div:has(> select)',
        title: 'Impresoras de Recibos y Créditos',
        instruction: 'Elige la impresora térmica conectada a este equipo para emitir tickets de cobro y comprobantes fiscales.',
        tip: 'Puedes configurar si usa papel de 80 mm o 58 mm y probar la conexión con el botón "Imprimir prueba".',
      },
      {
        id: 'imp-estaciones',
        targetSelector: 'button:has-text("Estaciones de Impresión"), button:has-text("Nueva Estación")',
        title: '¿Para qué sirven las Estaciones de Impresión?',
        instruction: 'Separan automáticamente las órdenes: los cócteles se imprimen en Barra y los platos calientes en Cocina o Parrilla.',
        tip: 'Evita que el personal deba trasladar papeles manualmente; cada estación recibe solo los productos de su área.',
      },
      {
        id: 'imp-kds-digital',
        targetSelector: 'button:has-text("Buscar pantallas"), div:has(> h3:has-text("Estaciones"))',
        title: 'Monitores Digitales KDS (Cero Papel)',
        instruction: 'Conecta teléfonos o tablets en cocina para recibir comandas en pantalla en vivo sin gastar papel térmico.',
        tip: 'Los meseros toman el pedido en su móvil y aparece al instante en la pantalla de cocina o barra.',
      },
    ],
  },
];
