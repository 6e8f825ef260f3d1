// Filling of template texts such as "{}::Encode" or
// "{}::Encode::encode(&{0}::serde::Compat(&self.{}), encoder)?;": each "{}"
// takes the next value in order, "{N}" takes value N without moving on.
#pragma once

#include <cstddef>
#include <initializer_list>
#include "base/string.h"
#include "base/vec.h"

#include "base/abort.h"

namespace wexel {

// Where one value went in a filled text: the value's index and its bytes.
struct FilledValue {
  size_t index;
  size_t begin;
  size_t end;
};

// The values are `values[0..count)`. With `placed`, each substitution is
// recorded there, in text order.
inline String fill_template(Str text, const Str* values, size_t count, Vec<FilledValue>* placed) {
  // Room for the text with each value once, as most templates use them.
  size_t values_size = 0;
  for (size_t v = 0; v < count; ++v) values_size += values[v].size();
  String out;
  out.reserve(text.size() + values_size);
  if (placed && placed->empty()) placed->reserve(count);
  size_t next = 0;
  size_t i = 0;
  while (i < text.size()) {
    // The text up to the next placeholder, in one piece.
    const size_t open = text.find('{', i);
    if (open == Str::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const size_t close = text.find('}', open);
    if (close == Str::npos) internal_abort("unclosed placeholder in template " + String(text));
    size_t index = next;
    if (close == open + 1) {
      ++next;
    } else {
      index = 0;
      for (size_t j = open + 1; j < close; ++j) {
        if (text[j] < '0' || text[j] > '9') internal_abort("bad placeholder in template " + String(text));
        index = index * 10 + static_cast<size_t>(text[j] - '0');
      }
    }
    if (index >= count) internal_abort("missing value for template " + String(text));
    if (placed) placed->push_back(FilledValue{index, out.size(), out.size() + values[index].size()});
    out.append(values[index]);
    i = close + 1;
  }
  return out;
}

inline String fill_template(Str text, std::initializer_list<Str> values) {
  return fill_template(text, values.begin(), values.size(), nullptr);
}

}  // namespace wexel
