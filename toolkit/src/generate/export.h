// Writing a generator's output as source text below the build's target
// directory (Generator::export_to_file), and the file-system steps it uses.
#pragma once

#include "base/optional.h"
#include "base/string.h"

namespace wexel {

// The parent of `path` with trailing separators ignored: "/a/b" gives "/a",
// "/a" gives "/", "a" gives "" (the current directory); "/" and "" have none.
Optional<String> parent_path(Str path);

// `dir` and `name` joined by one separator; `name` alone when `dir` is empty.
String join_path(Str dir, Str name);

// Creates `path` and every missing parent directory (mode 0777 before the
// umask). True when `path` is a directory afterwards.
bool create_dir_all(const String& path);

// Replaces the file at `path` with `contents` as a whole: the text goes to a
// temporary file in the same directory, which is then renamed over `path`,
// so a reader never sees a partial file. On any failure the temporary file is
// removed and `path` is left as it was. A file that already holds exactly
// `contents` is left untouched.
enum class WriteOutcome { Written, CreateFailed, WriteFailed };
WriteOutcome write_file_whole(const String& path, Str contents);

}  // namespace wexel
