// `bounds = ""` removes the default bounds; a field of the parameter's type
// then has no Encode impl to call.
#[derive(wexel::Encode)]
#[wexel(bounds = "")]
enum Wrapper<T> {
    A(T),
}

fn main() {}
