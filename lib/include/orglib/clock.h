// clock.h - time for deadlines.
#pragma once

// Milliseconds on a clock that a change of the date does not move (only
// differences mean anything).
long long monotonic_ms();
