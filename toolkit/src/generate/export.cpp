#include "toolkit/src/generate/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "tokens/render.h"
#include "tokens/unicode.h"
#include "toolkit/src/generate/generator.h"

namespace wexel {

namespace {

bool is_valid_utf8(Str text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char32_t c;
    unsigned n = decode_utf8(p, end, &c);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

bool is_directory(const String& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Distinguishes the temporary files of concurrent exports within a process;
// the pid separates processes. Counted with the compiler's atomic builtin
// (g++ and clang), which spares the unit the <atomic> header.
unsigned long temp_counter = 0;

}  // namespace

Optional<String> parent_path(Str path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  path = path.substr(0, end);
  if (path.empty() || path == "/") return nullopt;
  size_t slash = path.rfind('/');
  if (slash == Str::npos) return String();
  size_t cut = slash;
  while (cut > 0 && path[cut - 1] == '/') --cut;
  if (cut == 0) return String("/");
  return String(path.substr(0, cut));
}

String join_path(Str dir, Str name) {
  String out(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

bool create_dir_all(const String& path) {
  if (path.empty()) return false;
  // The common case, every export after the first: one call instead of one
  // per component.
  if (is_directory(path)) return true;
  // Walks the path from its start, creating each component that is missing.
  size_t pos = 0;
  while (pos != String::npos) {
    pos = path.find('/', pos + 1);
    String prefix = path.substr(0, pos);
    if (prefix.empty() || prefix.back() == '/') continue;
    if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && is_directory(prefix))) return false;
  }
  return is_directory(path);
}

// True when the file at `path` holds exactly `contents`. Plain system calls:
// every derive call of a rebuild asks this once.
bool holds(const String& path, Str contents) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  String buffer(contents.size() + 1, '\0');
  size_t n = 0;
  while (n < buffer.size()) {
    ssize_t got = ::read(fd, buffer.data() + n, buffer.size() - n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    n += static_cast<size_t>(got);
  }
  ::close(fd);
  return n == contents.size() && Str(buffer.data(), n) == contents;
}

WriteOutcome write_file_whole(const String& path, Str contents) {
  // Rebuilds export the same text again: leaving the file alone is the same
  // outcome at a fraction of the cost of a new file and a rename.
  if (holds(path, contents)) return WriteOutcome::Written;
  String temp = path + ".tmp." + to_decimal(static_cast<long>(::getpid())) + "." +
                     to_decimal(__atomic_fetch_add(&temp_counter, 1UL, __ATOMIC_RELAXED));
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return WriteOutcome::CreateFailed;
  bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) {
    std::remove(temp.c_str());
    return WriteOutcome::WriteFailed;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return WriteOutcome::CreateFailed;
  }
  return WriteOutcome::Written;
}

bool Generator::export_to_file(Str folder, Str suffix) const {
  const char* manifest_dir = std::getenv("CARGO_MANIFEST_DIR");
  if (!manifest_dir || !is_valid_utf8(manifest_dir)) return false;
  String file_name = name_.to_string() + "_" + String(suffix) + ".rs";
  Optional<String> dir = String(manifest_dir);
  // The text is rendered once, when the first target directory is found.
  Optional<String> text;
  while (dir) {
    String candidate = join_path(*dir, "target");
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0) {
      String out_dir = join_path(join_path(candidate, "generated"), folder);
      if (!text) text = to_source(stream());
      String path = join_path(out_dir, file_name);
      // A rebuild finds the same text there: no directory to check or make.
      if (holds(path, *text)) return true;
      if (!create_dir_all(out_dir)) return false;
      switch (write_file_whole(path, *text)) {
        case WriteOutcome::Written: return true;
        case WriteOutcome::WriteFailed: return false;
        case WriteOutcome::CreateFailed: break;
      }
    }
    dir = parent_path(*dir);
  }
  return false;
}

}  // namespace wexel
