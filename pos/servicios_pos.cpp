#include "pos/servicios_pos.h"

#include "core/app/app.h"

namespace tarvo::pos {

ServiciosPos& serviciosPos(App& app) { return app.estado<ServiciosPos>(); }

}  // namespace tarvo::pos
