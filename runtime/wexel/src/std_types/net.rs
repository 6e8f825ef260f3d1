//! Network addresses: an IP address is its octets in network order, a socket
//! address its IP address then its port (and for IPv6 the flow information
//! and scope id); `IpAddr` and `SocketAddr` are laid out as derived enums
//! with the variants `V4` (0) and `V6` (1).

use core::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4, SocketAddrV6};

encode_via! {
    [] Ipv4Addr => |ip| ip.octets();
    [] Ipv6Addr => |ip| ip.octets();
    [] SocketAddrV4 => |address| (address.ip(), address.port());
    [] SocketAddrV6 => |address| (address.ip(), address.port(), address.flowinfo(), address.scope_id());
}

decode_via! {
    [] Ipv4Addr => [u8; 4], |octets| Ok(Ipv4Addr::from(octets));
    [] Ipv6Addr => [u8; 16], |octets| Ok(Ipv6Addr::from(octets));
    [] SocketAddrV4 => (Ipv4Addr, u16), |(ip, port)| Ok(SocketAddrV4::new(ip, port));
    [] SocketAddrV6 => (Ipv6Addr, u16, u32, u32),
        |(ip, port, flowinfo, scope_id)| Ok(SocketAddrV6::new(ip, port, flowinfo, scope_id));
}

enum_impls! {
    [] IpAddr, "IpAddr" { 0 => V4(Ipv4Addr), 1 => V6(Ipv6Addr) } {}
    [] SocketAddr, "SocketAddr" { 0 => V4(SocketAddrV4), 1 => V6(SocketAddrV6) } {}
}
