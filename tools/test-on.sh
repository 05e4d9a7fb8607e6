#!/usr/bin/env bash
# Runs the test command on another Debian release: a copy of the tree (the
# files git knows, as they are now) goes into a chroot of that release, made
# with debootstrap from the mirror apt already uses and kept for the next run
# (with its compiler and npm caches). The set-up (apt, npm) runs there with
# the network; the tests then run in their own network and mount namespaces
# (unshare -m -n, loopback only), so X servers found by abstract sockets
# there and here cannot meet.
#
# Usage: tools/test-on.sh SUITE [COMMAND...]
#   SUITE    a Debian suite debootstrap knows: trixie (Debian 13)
#   COMMAND  what runs in the tree's copy (default: tools/test.sh, then
#            tools/package-test.sh)
# Needs root. FATHOMDRIFT_CHROOTS is where the chroots are kept
# (default /var/cache/fathomdrift/chroots); FATHOMDRIFT_MIRROR overrides the
# mirror.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
suite=${1:?usage: tools/test-on.sh SUITE [COMMAND...]}
shift
case "$suite" in *[!a-z0-9-]* | "")
  echo "test-on: '$suite' is not a suite name" >&2
  exit 64
  ;;
esac
[ $# -gt 0 ] || set -- bash -c 'tools/test.sh && tools/package-test.sh'
[ "$(id -u)" -eq 0 ] || {
  echo "test-on: needs root (debootstrap, chroot, namespaces)" >&2
  exit 1
}
"$root/tools/setup.sh" chroot
started=$SECONDS
stamp() { printf '== test-on %s [%ds] %s\n' "$suite" $((SECONDS - started)) "$*"; }

# The mirror of this machine's own Debian suite, from apt's sources (deb822
# or one-line form).
mirror() {
  local codename files
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  files=$(ls /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null || true)
  # shellcheck disable=SC2086
  awk -v want="$codename" '
    /^[[:space:]]*#/ { next }
    /^deb[[:space:]]/ { for (i = 2; i <= NF; i++) if ($i !~ /^\[/) break
                        if ($(i + 1) == want) { print $i; exit } next }
    /^URIs:/ { uri = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == want && uri != "") { print uri; exit } }
    /^$/ { uri = "" }' $files
}
mirror=${FATHOMDRIFT_MIRROR:-$(mirror)}
[ -n "$mirror" ] || {
  echo "test-on: no Debian mirror found in apt's sources (set FATHOMDRIFT_MIRROR)" >&2
  exit 1
}

cache=${FATHOMDRIFT_CHROOTS:-/var/cache/fathomdrift/chroots}
dir="$cache/$suite"
mkdir -p "$cache"
# One run at a time in a chroot: a second waits for the first.
exec 9>"$cache/$suite.lock"
flock -n 9 || {
  echo "test-on: another run uses $dir; waiting for it" >&2
  flock 9
}
if [ ! -e "$dir/.fathomdrift-ready" ]; then
  stamp "debootstrap $suite from $mirror into $dir"
  rm -rf "$dir.new"
  debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$dir.new" "$mirror" \
    >"$cache/$suite-debootstrap.log" 2>&1 || {
    tail -n 20 "$cache/$suite-debootstrap.log" >&2
    echo "test-on: debootstrap failed" >&2
    exit 1
  }
  rm -rf "$dir"
  mv "$dir.new" "$dir"
  touch "$dir/.fathomdrift-ready"
fi

# What reaching the mirror and the npm registry takes here: name service,
# apt's access settings, the extra certificate authority node is told of.
cp /etc/resolv.conf /etc/hosts "$dir/etc/"
apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ' \
  >"$dir/etc/apt/apt.conf.d/99fathomdrift-host" || true
envs=(FATHOMDRIFT_TEST_WINDOWS=0 HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
  TERM=dumb CI="${CI:-}")
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$dir/etc/fathomdrift-extra-ca.pem"
  envs+=(NODE_EXTRA_CA_CERTS=/etc/fathomdrift-extra-ca.pem)
fi
if command -v npm >/dev/null 2>&1; then
  envs+=(npm_config_registry="$(npm config get registry 2>/dev/null)")
fi

# A fresh copy of the tree, as a clone would have it.
tree=/root/fathomdrift
rm -rf "${dir:?}$tree" "$dir/tmp"
mkdir -p "$dir$tree" "$dir/tmp"
chmod 1777 "$dir/tmp"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 -I{} sh -c 'test -e "$1" && printf "%s\0" "$1" || true' _ {} |
  tar --null -T - -cf -) | tar -xf - -C "$dir$tree"

# in_chroot NETWORK COMMAND...: COMMAND in the tree's copy, its mounts in a
# namespace of its own (gone when it ends); NETWORK off gives it a network
# namespace with loopback only.
in_chroot() {
  local network=$1
  shift
  local ns=(unshare -m)
  [ "$network" = on ] || ns=(unshare -m -n)
  "${ns[@]}" bash -euc '
    dir=$1; tree=$2; network=$3; shift 3
    mount --make-rprivate /
    [ "$network" = on ] || ip link set lo up
    mount -t proc proc "$dir/proc"
    mount --rbind /sys "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
    exec chroot "$dir" env -i "$@"
  ' _ "$dir" "$tree" "$network" "${envs[@]}" bash -c 'cd "$0" && exec "$@"' "$tree" "$@"
}

stamp "set-up in the chroot (apt, npm; with the network)"
in_chroot on bash -c 'apt-get update -qq && tools/setup.sh test web-test package &&
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)'
stamp "$(in_chroot on sh -c '. /etc/os-release; echo "$PRETTY_NAME"'): $*"
status=0
in_chroot off "$@" || status=$?
stamp "$([ "$status" = 0 ] && echo passed || echo "FAILED (exit $status)")"
exit "$status"
