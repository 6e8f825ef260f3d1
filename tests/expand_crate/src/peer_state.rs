#[derive(wexel::Encode, wexel::Decode, Debug)]
pub enum PeerState {
    Idle,
    Busy { since: u64 },
}
