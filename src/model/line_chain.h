// Chaining a group's lines end to end: the scan form kept as the reference the
// hashed form of CadGroup::ChainLines must match line for line.
#pragma once

#include "model/group.h"

// The direct procedure: after each link, scan the lines not yet chained, in
// their current order, for the first one that starts or ends where the chain
// ends. Quadratic; for tests and benchmarks.
int ChainLinesByScan(CadLineArray& lines);
