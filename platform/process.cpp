// The platform layer's child processes, apart from platform.cpp: only the
// tools and the tests run programs, so the derive's core leaves them out.
#include "platform/platform.h"

#if defined(_WIN32)
#include "platform/process_win32.inc"
#else
#include "platform/process_posix.inc"
#endif
