#pragma once
// For the checks a fuzz target makes on its own buffers and on what the code
// under test handed back. The coverage instrumentation (which traces every
// comparison) is for the code under test: in the harness's loops it only
// costs executions. HARNESS_PLAIN also drops the address checks, for loops
// over the target's own buffers that are known to be whole.

// Never inlined: once inlined into a traced caller, the loop would be traced
// after all.
#if defined(__clang__)
#define HARNESS_UNTRACED __attribute__((no_sanitize("coverage"), noinline))
#define HARNESS_PLAIN __attribute__((no_sanitize("address", "coverage"), noinline))
#else
#define HARNESS_UNTRACED
#define HARNESS_PLAIN
#endif
