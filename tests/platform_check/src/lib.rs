//! Types of the shapes users derive for, checked in tests/round_trip.rs.
use wexel::{BorrowDecode, Decode, Encode};

#[derive(Encode, Decode, Debug, PartialEq)]
pub struct Point<T> {
    pub x: T,
    pub y: T,
}

#[derive(Encode, Decode, Debug, PartialEq)]
pub enum Shape {
    Dot,
    Circle { centre: Point<i32>, radius: u32 },
    #[wexel(index = 7)]
    Path(Vec<Point<i32>>, String),
}

#[derive(Encode, BorrowDecode, Debug, PartialEq)]
pub struct Named<'a> {
    pub name: &'a str,
    pub bytes: &'a [u8],
}
