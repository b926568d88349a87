# The two commands a newcomer needs: `make run` and `make test`.
PRESET ?= debug
BUILD := build/$(PRESET)

.PHONY: run test build setup bench campana clean

setup:
	@bash scripts/setup

build: setup
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

run: build
	@bash scripts/ejecutar

test: setup
	@bash scripts/probar

# The benches sign in, store credentials and write settings: they run with a
# home and a configuration folder of their own, removed afterwards, and no
# session bus, so no secret reaches the desktop's keyring either.
bench:
	@$(MAKE) --no-print-directory build PRESET=release
	@casa=$$(mktemp -d); trap 'rm -rf "$$casa"' EXIT; \
	export HOME="$$casa" XDG_CONFIG_HOME="$$casa/.config" XDG_DATA_HOME="$$casa/.local/share"; \
	unset DBUS_SESSION_BUS_ADDRESS; \
	build/release/bench/tarvo_bench && \
	{ build/release/bench/memoria_residente || echo "memoria_residente: la memoria creció más de 1,3 veces"; } && \
	node bench/mostrador_chromium.mjs && \
	node bench/busqueda_chromium.mjs && \
	node bench/estandar_chromium.mjs && \
	node bench/estaciones_pagina.mjs && \
	node bench/alertas_pagina.mjs && \
	node bench/cuentas_cobrar_pagina.mjs && \
	node bench/finalizar_dia_pagina.mjs && \
	node bench/oficina_pagina.mjs && \
	node bench/cierre_caja_pagina.mjs && \
	node bench/cuadre_teclas_pagina.mjs

# The full exactly-once campaign: three seeds of 10,000 operations from four
# clients, 20 kills each; one table per seed, and a failure if any seed fails.
campana: build
	@cmake --build --preset $(PRESET) --target tarvo-campana
	@rc=0; for s in 1 2 3; do \
	  $(BUILD)/bin/tarvo-campana --binarios $(BUILD)/bin --semilla $$s --operaciones 10000 --clientes 4 \
	    --muertes 20 --cuadre-cada 2000 --drenaje 1800 --respuestas-cortadas 0.1 --perdidas-reuso 0.05 \
	    --cola 120 --tasa-cola 0.03 \
	    || rc=1; \
	done; exit $$rc

clean:
	rm -rf build
