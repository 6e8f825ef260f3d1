// Internal aborts: invariant violations that end a derive call. They travel
// as a C++ exception up to the C ABI, which turns them into the call's
// failure message; they never cross the ABI.
#pragma once

#include "base/string.h"

namespace wexel {

struct InternalAbort {
  String message;
};

[[noreturn]] void internal_abort(String message);

}  // namespace wexel
