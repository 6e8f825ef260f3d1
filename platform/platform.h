// What the core and its tools need of the operating system and the C++
// library does not give cheaply: the environment, a few file-system calls
// and running a child process. Declared once here; platform.cpp holds what
// every system shares and takes the rest from one implementation per system
// (posix.inc, win32.inc); process.cpp, which only the tools and the tests
// link, runs child processes (process_posix.inc, process_win32.inc). No
// file outside this room asks which system it runs on.
//
// Paths and texts are UTF-8. On Windows they are converted to and from the
// wide characters of the system's calls, so any path works, not only those
// of the current code page. No operation here throws or prints; each says
// whether it worked.
#pragma once

#include <cstddef>

#include "base/optional.h"
#include "base/string.h"
#include "base/vec.h"

namespace wexel::platform {

// --- paths ------------------------------------------------------------------

// How paths are written. POSIX: '/' separates, a leading '/' is the root.
// Windows: '/' and '\' both separate, and a root is a drive ("C:", "C:\"),
// a share ("\\server\share\") or a lone separator.
enum class PathStyle { Posix, Windows };

// The style of the system the code runs on.
PathStyle native_style();

// The parent of `path` with trailing separators ignored: "/a/b" gives "/a",
// "/a" gives "/", "a" gives "" (the current directory); a root and "" have
// none. Windows: "C:\a" gives "C:\", "C:a" gives "C:".
Optional<String> parent_path(Str path, PathStyle style = native_style());

// `dir` and `name` joined by one separator ('/' for POSIX, '\' for
// Windows, none when `dir` ends in a separator already); `name` alone when
// `dir` is empty.
String join_path(Str dir, Str name, PathStyle style = native_style());

// --- the environment ----------------------------------------------------------

// The value of the environment variable `name`; nothing when it is unset or
// is not valid text.
Optional<String> env_var(const char* name);

// Sets the variable `name` to `value` for this process and the children it
// starts, or removes it when `value` is null. False when that failed.
bool set_env_var(const char* name, const char* value);

// --- files --------------------------------------------------------------------

// Whether something (a file, a directory, anything) exists at `path`.
bool exists(const String& path);

// Whether `path` names a directory.
bool is_directory(const String& path);

// Creates the directory `path` and every missing parent (POSIX: mode 0777
// before the umask). True when `path` is a directory afterwards.
bool create_dir_all(const String& path);

// At most `limit` bytes from the start of the file at `path`, or nothing
// when it cannot be opened or read.
Optional<String> read_file_prefix(const String& path, std::size_t limit);

// Creates the file at `path` (truncating an existing one) holding
// `contents`.
enum class WriteOutcome { Written, CreateFailed, WriteFailed };
WriteOutcome write_file(const String& path, Str contents);

// Renames the file `from` to `to`, replacing a file at `to` in one step: a
// reader of `to` sees the old file or the new one, never neither.
bool rename_replacing(const String& from, const String& to);

// Removes the file at `path`.
bool remove_file(const String& path);

// A text that no other call in this process and no other process running
// now gets: the process id and a counter, "4711.3".
String unique_name_part();

// --- processes (process.cpp) ------------------------------------------------

// Whether `program` (a bare name such as "rustfmt") is found on PATH, as
// run_process would find it. Windows also tries the name with ".exe".
bool find_program(Str program);

// What a finished child process left: its exit status (-1 when it did not
// exit normally) and everything it wrote to standard output and error.
struct ProcessOutput {
  int status = -1;
  String out;
  String err;
};

// Runs `argv[0]` (found on PATH when it has no separator) with the
// arguments `argv[1..]`, passed as they are, in the directory `dir` (the
// current one when null), with `input` on its standard input, and waits for
// it; its standard input, output and error are served side by side.
// Nothing when the program cannot be started.
Optional<ProcessOutput> run_process(const Vec<String>& argv, Str input, const char* dir = nullptr);

// Makes this process's standard streams binary: text goes through exactly
// as written, without the line-ending conversions of Windows.
void use_binary_stdio();

}  // namespace wexel::platform
