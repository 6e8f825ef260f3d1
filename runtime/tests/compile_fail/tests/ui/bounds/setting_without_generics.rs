// A bound setting on a type without generic parameters is its impl's
// where-clause, like on a generic one: a predicate that does not hold is
// reported at the setting.
#[derive(wexel::Encode)]
#[wexel(encode_bounds = "String: Copy")]
struct Plain(u8);

fn main() {}
