// Micro-benchmarks of the derive core: lexing throughput, parse plus
// generation per derive call, and the ABI's conversions between token
// records and the token model, per token in each direction.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "abi/abi.h"
#include "abi/abi_records.h"
#include "src/lib.h"
#include "tokens/lexer.h"
#include "tokens/render.h"
#include "tokens/token.h"

namespace wexel {
namespace {

// A 10-field struct and a 10-variant enum of every variant shape, typical
// derive inputs.
constexpr char kStruct10[] =
    "/// A record.\n"
    "#[derive(Encode, Decode)]\n"
    "pub struct Record<'a, T: Clone> where T: Default {\n"
    "    pub id: u64,\n    pub name: String,\n    tags: Vec<String>,\n    pub score: f64,\n"
    "    flags: (bool, bool),\n    parent: Option<Box<u32>>,\n    pub value: T,\n"
    "    bytes: [u8; 16],\n    #[wexel(with_serde)] extra: Option<String>,\n"
    "    marker: core::marker::PhantomData<&'a ()>,\n"
    "}\n";
constexpr char kEnum10[] =
    "#[derive(Encode, Decode)]\n"
    "pub enum Event<T> {\n"
    "    Start,\n    Stop(u32),\n    Move { x: i32, y: i32 },\n    Text(String, u8),\n"
    "    Value(T),\n    Pair { a: T, b: T },\n    Empty {},\n    Blank(),\n"
    "    Nested(Option<Vec<(u8, u16)>>),\n    Last { #[wexel(with_serde)] code: u64, name: String },\n"
    "}\n";

// The input as the compiler bridge hands it over: every token with a span of
// its own.
TokenStream input_of(const char* text) {
  SourceMap map;
  auto lexed = lex(text, map);
  if (!lexed) {
    std::fprintf(stderr, "benchmark input does not lex: %s\n", lexed.error().message.c_str());
    std::abort();
  }
  return std::move(*lexed);
}

size_t count_trees(const TokenStream& stream) {
  TokenRecords records;
  stream_to_records(stream, records, /*text_runs=*/false);
  return records.tokens.size();
}

// The export writes a file only when a target directory is found from
// CARGO_MANIFEST_DIR; without it a derive does no file-system work.
void without_export() { ::unsetenv("CARGO_MANIFEST_DIR"); }

// A temporary crate directory with a target directory, for the export.
const std::string& crate_with_target() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/wexel-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    std::string target = std::string(pattern) + "/target";
    if (::mkdir(target.c_str(), 0777) != 0) std::abort();
    return std::string(pattern);
  }();
  return dir;
}

// Rust source of `n` items, a mix of the inputs above.
std::string source_of_items(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i % 2 == 0) ? kStruct10 : kEnum10;
  return text;
}

void BM_Lex(benchmark::State& state) {
  const std::string text = source_of_items(static_cast<int>(state.range(0)));
  size_t tokens = count_trees(*lex(text));
  for (auto _ : state) {
    auto lexed = lex(text);
    benchmark::DoNotOptimize(lexed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["per_token"] = benchmark::Counter(
      static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Lex)->Arg(1)->Arg(64);

// One derive call: parse the input, generate the impls, hand out the stream.
void BM_Derive(benchmark::State& state, TokenStream (*derive)(TokenStream), const char* text, bool export_files) {
  const TokenStream input = input_of(text);
  if (export_files) {
    ::setenv("CARGO_MANIFEST_DIR", crate_with_target().c_str(), 1);
  } else {
    without_export();
  }
  size_t out_tokens = count_trees(derive(input));
  for (auto _ : state) {
    TokenStream out = derive(input);  // the copy of the input is part of a call
    benchmark::DoNotOptimize(out);
  }
  without_export();
  state.counters["out_tokens"] = static_cast<double>(out_tokens);
}
BENCHMARK_CAPTURE(BM_Derive, struct10_encode, derive_encode, kStruct10, false);
BENCHMARK_CAPTURE(BM_Derive, struct10_decode, derive_decode, kStruct10, false);
BENCHMARK_CAPTURE(BM_Derive, enum10_encode, derive_encode, kEnum10, false);
BENCHMARK_CAPTURE(BM_Derive, enum10_decode, derive_decode, kEnum10, false);
BENCHMARK_CAPTURE(BM_Derive, struct10_decode_with_export, derive_decode, kStruct10, true);
BENCHMARK_CAPTURE(BM_Derive, enum10_decode_with_export, derive_decode, kEnum10, true);

// The conversions of the C ABI, on a derive's input and on its output.
enum class Side { Input, Output };

TokenStream stream_for(Side side) {
  TokenStream input = input_of(kStruct10);
  return side == Side::Input ? input : derive_decode(input);
}

void BM_RecordsToStream(benchmark::State& state, Side side) {
  TokenRecords records;
  stream_to_records(stream_for(side), records, /*text_runs=*/false);
  const WexelInput in{records.tokens.data(), records.tokens.size(), records.text.data(), records.text.size()};
  for (auto _ : state) {
    TokenStream stream = records_to_stream(&in);
    benchmark::DoNotOptimize(stream);
  }
  state.counters["per_token"] =
      benchmark::Counter(static_cast<double>(records.tokens.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_RecordsToStream, input, Side::Input);
BENCHMARK_CAPTURE(BM_RecordsToStream, output, Side::Output);

void BM_StreamToRecords(benchmark::State& state, Side side, bool text_runs) {
  const TokenStream stream = stream_for(side);
  size_t tokens = count_trees(stream);
  size_t records_out = 0;
  for (auto _ : state) {
    TokenRecords records;
    stream_to_records(stream, records, text_runs);
    records_out = records.tokens.size();
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = static_cast<double>(records_out);
  state.counters["per_token"] = benchmark::Counter(
      static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_StreamToRecords, output_as_trees, Side::Output, false);
BENCHMARK_CAPTURE(BM_StreamToRecords, output_as_text_runs, Side::Output, true);

// The source text of a derive's output, as the export writes it.
void BM_ToSource(benchmark::State& state, const char* text) {
  without_export();
  const TokenStream stream = derive_decode(input_of(text));
  size_t tokens = count_trees(stream);
  for (auto _ : state) {
    std::string source = to_source(stream);
    benchmark::DoNotOptimize(source);
  }
  state.counters["per_token"] = benchmark::Counter(
      static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_ToSource, struct10_decode, kStruct10);
BENCHMARK_CAPTURE(BM_ToSource, enum10_decode, kEnum10);

// What the Rust side calls per derive: records in, derive, records out.
void BM_AbiDerive(benchmark::State& state, const char* text, uint32_t kind) {
  without_export();
  TokenRecords records;
  stream_to_records(input_of(text), records, /*text_runs=*/false);
  const WexelInput in{records.tokens.data(), records.tokens.size(), records.text.data(), records.text.size()};
  for (auto _ : state) {
    WexelOutput out{};
    if (wexel_derive(kind, &in, &out) != WEXEL_STATUS_OK) state.SkipWithError("derive aborted");
    benchmark::DoNotOptimize(out.token_count);
    wexel_output_free(&out);
  }
}
BENCHMARK_CAPTURE(BM_AbiDerive, struct10_encode, kStruct10, WEXEL_DERIVE_ENCODE);
BENCHMARK_CAPTURE(BM_AbiDerive, struct10_decode, kStruct10, WEXEL_DERIVE_DECODE);
BENCHMARK_CAPTURE(BM_AbiDerive, enum10_decode, kEnum10, WEXEL_DERIVE_DECODE);

}  // namespace
}  // namespace wexel

BENCHMARK_MAIN();
