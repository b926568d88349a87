# The two commands a newcomer needs: `make run` and `make test`.
PRESET ?= debug
BUILD := build/$(PRESET)

.PHONY: run test build setup bench clean

setup:
	@bash scripts/setup

build: setup
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

run: build
	@bash scripts/ejecutar

test: setup
	@bash scripts/probar

bench:
	@$(MAKE) --no-print-directory build PRESET=release
	@build/release/bench/tarvo_bench
	@node bench/mostrador_chromium.mjs
	@node bench/busqueda_chromium.mjs
	@node bench/estandar_chromium.mjs
	@node bench/estaciones_pagina.mjs
	@node bench/alertas_pagina.mjs
	@node bench/cuentas_cobrar_pagina.mjs
	@node bench/finalizar_dia_pagina.mjs
	@node bench/cierre_caja_pagina.mjs

clean:
	rm -rf build
