//! The derives on this system: values go through their bytes and back, and
//! the derives wrote their output below the nearest target directory.
use std::path::Path;
use wexel_platform_check::{Named, Point, Shape};

#[test]
fn values_round_trip() {
    let shapes = [
        Shape::Dot,
        Shape::Circle { centre: Point { x: -3, y: 4 }, radius: 5 },
        Shape::Path(vec![Point { x: 1, y: 2 }, Point { x: 3, y: 4 }], "route".to_string()),
    ];
    for shape in &shapes {
        let bytes = wexel::encode_to_vec(shape).unwrap();
        let (back, read) = wexel::decode_from_slice::<Shape>(&bytes).unwrap();
        assert_eq!(&back, shape);
        assert_eq!(read, bytes.len());
    }
    // The variant index setting is the tag.
    let tagged = wexel::encode_to_vec(&Shape::Path(Vec::new(), String::new())).unwrap();
    let (tag, _) = wexel::decode_from_slice::<u32>(&tagged).unwrap();
    assert_eq!(tag, 7);

    let named = Named { name: "wexel", bytes: &[1, 2, 3] };
    let bytes = wexel::encode_to_vec(&named).unwrap();
    let (back, _) = wexel::borrow_decode_from_slice::<Named>(&bytes).unwrap();
    assert_eq!(back, named);
}

#[test]
fn derives_export_their_output() {
    // The first entry named target at or above the crate, as the export
    // searches.
    let mut dir = Some(Path::new(env!("CARGO_MANIFEST_DIR")));
    while let Some(here) = dir {
        if here.join("target").exists() {
            break;
        }
        dir = here.parent();
    }
    let generated = dir.expect("no target directory").join("target").join("generated").join("wexel");
    for name in ["Point_Encode.rs", "Point_Decode.rs", "Shape_Decode.rs", "Named_BorrowDecode.rs"] {
        let text = std::fs::read_to_string(generated.join(name)).unwrap_or_else(|e| panic!("{name}: {e}"));
        assert!(text.contains("impl"), "{name}: {text}");
    }
}
