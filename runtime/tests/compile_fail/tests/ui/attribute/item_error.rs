// An item of a `wexel` list must be `key` or `key = "value"`: anything else
// is refused at the token that starts it, or at the identifier followed by
// something other than `,` or `=`; on the type and on a field alike.
#[derive(wexel::Encode)]
#[wexel("crate")]
struct KeyIsALiteral;

#[derive(wexel::Encode)]
#[wexel(crate + "x")]
struct KeyThenOperator;

#[derive(wexel::Decode)]
#[wexel(bounds = "", , crate = "x")]
struct DoubleComma;

#[derive(wexel::Encode)]
struct FieldKeyIsANumber {
    #[wexel(5)]
    a: u8,
}

#[derive(wexel::Decode)]
struct FieldFlagsWithoutComma(#[wexel(with_serde with_serde)] u8);

fn main() {}
