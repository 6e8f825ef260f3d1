/*
 * Raises an internal abort by throwing its message as an exception.
 */
#include "base/abort.h"

#include <utility>

namespace wexel {

void internal_abort(String message) { throw InternalAbort{std::move(message)}; }

}  // namespace wexel
