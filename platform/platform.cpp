// The parts of the platform layer that every system shares: path texts,
// recursive directory creation, unique names. The system calls come from
// the one implementation included at the end.
#include "platform/platform.h"

namespace wexel::platform {

namespace {

// Supplied by the system's implementation below.
bool make_one_directory(const String& path);
unsigned long long current_process_id();
unsigned long long next_unique_count();

bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::Windows && c == '\\'); }

bool is_drive_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// How many bytes at the start of `path` are its root: "/" (POSIX and
// Windows), "C:" or "C:\", "\\server\share\" (Windows); 0 for a relative
// path.
std::size_t root_length(Str path, PathStyle style) {
  if (style == PathStyle::Posix) return path.starts_with('/') ? 1 : 0;
  if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
    return path.size() >= 3 && is_separator(path[2], style) ? 3 : 2;
  }
  if (path.size() >= 2 && is_separator(path[0], style) && is_separator(path[1], style)) {
    // A share: two components after the leading pair, and one separator.
    std::size_t i = 2;
    for (int component = 0; component < 2; ++component) {
      while (i < path.size() && !is_separator(path[i], style)) ++i;
      if (i < path.size()) ++i;
    }
    return i;
  }
  return path.starts_with('/') || path.starts_with('\\') ? 1 : 0;
}

}  // namespace

Optional<String> parent_path(Str path, PathStyle style) {
  const std::size_t root = root_length(path, style);
  std::size_t end = path.size();
  while (end > root && is_separator(path[end - 1], style)) --end;
  if (end <= root) return nullopt;
  std::size_t cut = end;
  while (cut > root && !is_separator(path[cut - 1], style)) --cut;
  while (cut > root && is_separator(path[cut - 1], style)) --cut;
  return String(path.substr(0, cut));
}

String join_path(Str dir, Str name, PathStyle style) {
  String out(dir);
  // "C:" names the current directory of drive C: "C:name" stays in it.
  const bool bare_drive = style == PathStyle::Windows && dir.size() == 2 && root_length(dir, style) == 2;
  if (!out.empty() && !is_separator(out.back(), style) && !bare_drive) {
    out.push_back(style == PathStyle::Windows ? '\\' : '/');
  }
  out.append(name);
  return out;
}

bool create_dir_all(const String& path) {
  if (path.empty()) return false;
  // The common case, every export after the first: one call.
  if (is_directory(path)) return true;
  Optional<String> parent = parent_path(path);
  if (parent && !parent->empty() && !create_dir_all(*parent)) return false;
  // Another process may have created it in the meantime.
  return make_one_directory(path) || is_directory(path);
}

String unique_name_part() { return to_decimal(current_process_id()) + "." + to_decimal(next_unique_count()); }

}  // namespace wexel::platform

#if defined(_WIN32)
#include "platform/win32.inc"
#else
#include "platform/posix.inc"
#endif
