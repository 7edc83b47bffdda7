// Compiled by the build checks beside it, never linked: a named index whose
// id the table lacks must stop the compiler.

#include "ParameterIndex.h"

namespace
{
    enum Probe : int
    {
        probe = ParameterIndex::detail::rowOf (PROBE_ID)
    };
}
