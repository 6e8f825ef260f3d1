//! Every `ui/<topic>/<case>.rs` must fail to compile, with the compiler's
//! output equal to the `<case>.stderr` beside it. A new case is a new pair of
//! files in a topic folder (such as `ui/derive/`); `TRYBUILD=overwrite` writes
//! or rewrites the `.stderr` files from the compiler's actual output.

#[test]
fn ui() {
    let cases = trybuild::TestCases::new();
    cases.compile_fail("tests/ui/*/*.rs");
}
