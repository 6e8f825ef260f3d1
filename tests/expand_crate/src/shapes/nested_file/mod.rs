pub mod leaf;

#[derive(wexel::Encode)]
pub struct Canvas {
    pub width: u16,
    pub shapes: Vec<super::Shape>,
}
