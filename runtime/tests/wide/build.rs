//! Writes the wide struct: FIELDS fields of drop types, every kind in turn,
//! and a value of it whose field k holds k. It derives nothing but wexel's
//! traits: the compiler's own PartialEq and Debug derives overflow its stack
//! on so many fields.
use std::fmt::Write;

const FIELDS: usize = 2000;

fn main() {
    let mut fields = String::new();
    let mut value = String::new();
    for k in 0..FIELDS {
        let (ty, init) = match k % 4 {
            0 => ("String", format!("{k}.to_string()")),
            1 => ("Vec<u8>", format!("vec![{}]", k % 256)),
            2 => ("Option<String>", format!("Some({k}.to_string())")),
            _ => ("(u8, String)", format!("({}, {k}.to_string())", k % 256)),
        };
        writeln!(fields, "    pub f{k}: {ty},").unwrap();
        writeln!(value, "        f{k}: {init},").unwrap();
    }
    let source = format!(
        "/// {FIELDS} fields of drop types.\n#[derive(wexel::Encode, wexel::Decode)]\n\
         pub struct Wide {{\n{fields}}}\n\n/// Field k holds k.\npub fn sample() -> Wide {{\n    Wide {{\n{value}    }}\n}}\n"
    );
    let out = std::path::Path::new(&std::env::var("OUT_DIR").unwrap()).join("wide.rs");
    std::fs::write(out, source).unwrap();
}
