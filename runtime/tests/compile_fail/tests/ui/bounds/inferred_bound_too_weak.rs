// The default bounds ask a parameter for the derived trait alone. A field
// type whose impl needs more of it fails at the field, not in the derive:
// a BTreeMap decodes only keys that are `Ord`, and a type of one's own
// named `PhantomData` is read as the marker, so its parameter gets no bound.
use std::collections::BTreeMap;

#[derive(wexel::Decode)]
struct Index<K, V> {
    map: BTreeMap<K, V>,
}

mod own {
    #[derive(wexel::Encode)]
    pub struct PhantomData<T>(pub T);
}

#[derive(wexel::Encode)]
struct Holder<T> {
    held: own::PhantomData<T>,
}

fn main() {}
