#pragma once
// Checks a session document before it is used (after normalising it); raises with the
// first failing check's message.
class TSimRoot;

void ValidateSimOrRaise(TSimRoot* Sim);
