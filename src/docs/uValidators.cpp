#include "docs/uValidators.h"

#include "common/Debug.h"
#include "common/Exceptions.h"
#include "common/NumFormat.h"
#include "common/StrUtil.h"
#include "docs/SimNormalize.h"
#include "docs/uSimJson.h"

void ValidateSimOrRaise(TSimRoot* Sim) {
    if (!Sim) throw Exception("Sim is nil");
    NormalizeSimRoot(Sim);
    OutputDebugString(Format("VAL fs_hz=%.3f total=%.1f", Sim->FTimebase->FFsHz, Sim->FTimebase->FTTotalS));

    // Normalisation has replaced non-positive values; what is left to fail is a value that
    // is not a number, and a file of another kind.
    if (!Sim->FTimebase || !(Sim->FTimebase->FFsHz > 0)) throw Exception("Invalid timebase.fshz");
    if (!SameText(Sim->FSchema, SIM_SCHEMA)) throw Exception("Sim schema mismatch: " + Sim->FSchema);
    if (!Sim->FLimits || !(Sim->FLimits->FImaxA > 0)) throw Exception("Invalid limits.imaxA");
    if (!Sim->FSteps || !Sim->FSteps->FCurrent) throw Exception("Missing steps.current");
}
