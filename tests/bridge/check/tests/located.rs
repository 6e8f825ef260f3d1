//! A token located at an input token resolves names at the call site: a
//! name the macro binds at the call site is found by a use located at a
//! token the macro's caller wrote (whose own span would not find it).

use wexel_bridge_macros::located_probe;

macro_rules! probe_with {
    ($marker:ident) => {
        located_probe!($marker);
    };
}

probe_with!(located_by_the_caller);

#[test]
fn a_located_use_finds_the_call_sites_binding() {
    assert_eq!(located_probe(), 1);
}
