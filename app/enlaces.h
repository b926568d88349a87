#pragma once
// Where one subsystem's slot is filled by a later subsystem that the slot's
// owner may not include (sync/ never includes closing/): one line per slot.
#include "core/app/app.h"

namespace tarvo {

// After every subsystem's own start, before any worker runs.
void enlazarSubsistemas(App& app);

}  // namespace tarvo
