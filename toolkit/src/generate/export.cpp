#include "toolkit/src/generate/export.h"

#include "platform/platform.h"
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

// True when the file at `path` holds exactly `contents`: every derive call
// of a rebuild asks this once.
bool holds(const String& path, Str contents) {
  Optional<String> found = platform::read_file_prefix(path, contents.size() + 1);
  return found && Str(*found) == contents;
}

}  // namespace

WriteOutcome write_file_whole(const String& path, Str contents) {
  // Rebuilds export the same text again: leaving the file alone is the same
  // outcome at a fraction of the cost of a new file and a rename.
  if (holds(path, contents)) return WriteOutcome::Written;
  String temp = path + ".tmp." + platform::unique_name_part();
  WriteOutcome written = platform::write_file(temp, contents);
  if (written != WriteOutcome::Written) {
    if (written == WriteOutcome::WriteFailed) platform::remove_file(temp);
    return written;
  }
  if (!platform::rename_replacing(temp, path)) {
    platform::remove_file(temp);
    return WriteOutcome::CreateFailed;
  }
  return WriteOutcome::Written;
}

bool Generator::export_to_file(Str folder, Str suffix) const {
  Optional<String> dir = platform::env_var("CARGO_MANIFEST_DIR");
  if (!dir || !is_valid_utf8(*dir)) return false;
  String file_name = name_.to_string() + "_" + String(suffix) + ".rs";
  // The text is rendered once, when the first target directory is found.
  Optional<String> text;
  while (dir) {
    String candidate = platform::join_path(*dir, "target");
    if (platform::exists(candidate)) {
      String out_dir = platform::join_path(platform::join_path(candidate, "generated"), folder);
      if (!text) text = to_source(stream());
      String path = platform::join_path(out_dir, file_name);
      // A rebuild finds the same text there: no directory to check or make.
      if (holds(path, *text)) return true;
      if (!platform::create_dir_all(out_dir)) return false;
      switch (write_file_whole(path, *text)) {
        case WriteOutcome::Written: return true;
        case WriteOutcome::WriteFailed: return false;
        case WriteOutcome::CreateFailed: break;
      }
    }
    dir = platform::parent_path(*dir);
  }
  return false;
}

}  // namespace wexel
