#!/usr/bin/env bash
# Checks the README's promise that on a fresh machine `./demo.sh` and then
# `./test.sh` need no other step: in a private mount namespace, over a
# throw-away overlay of /, it removes Debian's Rust crate packages and the
# test tools named below, clones the repository's committed HEAD and runs
# both scripts. The real system is not touched. Needs root and overlayfs;
# the packages the scripts reinstall come from apt's cache or mirror.
#
#   tools/fresh-check.sh            remove the crates, valgrind, GoogleTest, Google Benchmark
#   tools/fresh-check.sh PKG...     remove the crates and these packages instead
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ "$(id -u)" = 0 ] || { echo "tools/fresh-check.sh: needs root (mount namespace, overlay, chroot)" >&2; exit 2; }
tools=("$@")
[ ${#tools[@]} -gt 0 ] || tools=(valgrind libgtest-dev googletest libbenchmark-dev)

work=$(mktemp -d /tmp/wexel-fresh.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{upper,work,root}
# Made before the overlay is mounted, so the chroot sees it at the same path.
cat >"$work/inside.sh" <<INSIDE
set -euo pipefail
crates=\$(dpkg-query -W -f='\${Package} \${Status}\n' 'librust-*' | awk '/install ok installed/ {print \$1}')
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq \$crates ${tools[*]} >/dev/null
echo "fresh-check: removed \$(echo \$crates | wc -w) crate packages and ${tools[*]}"
git clone -q --no-local "$root" /tmp/fresh-clone
cd /tmp/fresh-clone
echo "fresh-check: \$(git log --oneline -1)"
./demo.sh
./test.sh
INSIDE

unshare -m --propagation private bash -euo pipefail -c '
  mount -t overlay overlay -o lowerdir=/,upperdir="$1/upper",workdir="$1/work" "$1/root"
  mount -t proc proc "$1/root/proc"
  mount --rbind /dev "$1/root/dev"
  mount --rbind /sys "$1/root/sys"
  chroot "$1/root" /usr/bin/env -i HOME="$HOME" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash "$1/inside.sh"
' fresh "$work"
echo "fresh-check: ./demo.sh and ./test.sh passed in a clean clone without the removed packages"
