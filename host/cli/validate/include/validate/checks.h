// The checks, one file per area; registered in check_table.cpp.
#pragma once

#include "validate/check.h"

namespace pxcli::validate {

// registry_checks.cpp
void checkRegistryDense(Context& context, Result& result);
void checkRegistryStable(Context& context, Result& result);

// record_checks.cpp
void checkAudioRecord(Context& context, Result& result);
void checkGuiRecord(Context& context, Result& result);
void checkUnsupportedKinds(Context& context, Result& result);

// description_checks.cpp
void checkPinsDense(Context& context, Result& result);
void checkPinsWellFormed(Context& context, Result& result);
void checkPinsPatchStoreRule(Context& context, Result& result);
void checkPinsStable(Context& context, Result& result);

// lifecycle_checks.cpp
void checkMakeCloseRepeatedly(Context& context, Result& result);
void checkOpenAsksPinCount(Context& context, Result& result);
void checkManyInstances(Context& context, Result& result);
void checkUnknownRequests(Context& context, Result& result);

// processing_checks.cpp
void checkProcessSeparateBuffers(Context& context, Result& result);
void checkProcessInPlace(Context& context, Result& result);
void checkFiniteOutput(Context& context, Result& result);

// sleep_checks.cpp
void checkSleepWhenConstant(Context& context, Result& result);
void checkWakeOnStateChange(Context& context, Result& result);

// protocol_checks.cpp
void checkOutputStates(Context& context, Result& result);
// Skips a module that lacks audio inputs or audio outputs, since both are needed to compare. The
// rounds stop at the first failure, so a report names one sample of one pin and not every affected
// one.
void checkReadsInsideStretch(Context& context, Result& result);

// event_checks.cpp
void checkEventsOnTime(Context& context, Result& result);

// realtime_checks.cpp
void checkRealtimeAllocation(Context& context, Result& result);
// Counts locks and sleeps in one tally, so either kind fails the check. It skips when the C
// library's calls cannot be watched, and ends at the first round that finds a call.
void checkRealtimeLocks(Context& context, Result& result);
// Uses the same loop as the allocation and lock checks, with a new instance each round. The watch
// starts after open and ends before close, so I/O in those two is not counted.
void checkRealtimeIo(Context& context, Result& result);

// gui_checks.cpp
void checkGuiInitialiseClose(Context& context, Result& result);
void checkGuiRandomValues(Context& context, Result& result);

}  // namespace pxcli::validate
