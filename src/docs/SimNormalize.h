#pragma once
// The repair of a session document that every reader of one runs first: missing parts
// created, non-positive values and empty references replaced by the defaults, an empty
// current step list given the CC and CV-lite steps. Nothing for null. The facade offers it
// as NormalizeSim; the validator runs it before its checks.
class TSimRoot;

void NormalizeSimRoot(TSimRoot* S);
