// Writing a generator's output as source text below the build's target
// directory (Generator::export_to_file), and the file step it uses. The
// system calls are the platform layer's.
#pragma once

#include "base/string.h"
#include "platform/platform.h"

namespace wexel {

using platform::WriteOutcome;

// Replaces the file at `path` with `contents` as a whole: the text goes to a
// temporary file in the same directory, which is then renamed over `path`,
// so a reader never sees a partial file. On any failure the temporary file is
// removed and `path` is left as it was. A file that already holds exactly
// `contents` is left untouched.
WriteOutcome write_file_whole(const String& path, Str contents);

}  // namespace wexel
