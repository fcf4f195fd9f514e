#!/usr/bin/env bash
# Tries the README's quick start and its Debian install as a new user
# would: makes a minimal Debian system with debootstrap (this machine's
# release, from the mirror that its apt sources name), copies the tree in
# without its git history, runs the quick start's commands inside it
# exactly as the README gives them, then the commands of its Installing
# section (the three packages built and installed with apt-get; as root,
# without the sudo that a user types), then builds and runs the library's
# consumers against the installed packages (tests/packaging/check_consumers.sh),
# and reports each one's status and time, with the stages that test.sh
# names. Run on request, not by test.sh: it takes root, downloads about 1 GB
# of packages and runs for about half an hour.
#
#   scripts/fresh.sh               as root, the system's only user
#   FRESH_USER=ada scripts/fresh.sh
#                                  as a user who may use sudo (installed for
#                                  them), as the README asks
#
# The system is made in a new folder under /var/tmp (FRESH_DIR names another)
# and removed at the end unless FRESH_KEEP=1. Each command's output is kept
# in build-fresh/. Exits non-zero when a command fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logs="$root/build-fresh"

source "$root/scripts/packages.sh"
need debootstrap command -v debootstrap
install_missing
[ "$(id -u)" -eq 0 ] || { echo "fresh.sh: run it as root (it mounts and chroots)" >&2; exit 1; }

# The commands of the first sh block under a heading of the README,
# comments and blank lines left out.
readme_commands() {  # readme_commands HEADING
  awk -v h="## $1" '$0 == h { q = 1; next } q && /^## / { exit } q && /^ *```sh/ { b = 1; next }
    b && /^ *```/ { exit } b' "$root/README.md" | sed 's/[[:space:]]*#.*$//; s/^[[:space:]]*//' |
    grep -v '^$' || true
}
mapfile -t commands < <(readme_commands "Quick start")
[ ${#commands[@]} -gt 0 ] || { echo "fresh.sh: README.md has no quick start commands" >&2; exit 1; }
mapfile -t installing < <(readme_commands "Installing")
[ ${#installing[@]} -gt 0 ] || { echo "fresh.sh: README.md has no commands under Installing" >&2; exit 1; }
# Root types no sudo.
[ -n "${FRESH_USER:-}" ] || installing=("${installing[@]#sudo }")
commands+=("${installing[@]}" "bash tests/packaging/check_consumers.sh . /")

# This machine's release, and the first mirror that its apt sources give
# for it, in either form of sources file.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | grep -v '^#' |
  sed 's/\[[^]]*\]//' | awk -v s="$suite" '$1 == "deb" && $3 == s { print $2; exit }' || true)
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v '^#' | awk -v s="$suite" '
    /^[[:space:]]*$/ { if (deb && found && uri != "") exit; deb = found = 0; uri = ""; next }
    /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
    /^URIs:/ { uri = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s) found = 1 }
    END { if (deb && found) print uri }' || true)
fi
[ -n "$mirror" ] || { echo "fresh.sh: no apt source names a mirror for $suite" >&2; exit 1; }

dir=${FRESH_DIR:-$(mktemp -d /var/tmp/tarnex-fresh.XXXXXX)}
user=${FRESH_USER:-}
mkdir -p "$dir" "$logs"
# The system's root folder, made by mktemp for root alone, must be open to
# its user as on any system.
chmod 755 "$dir"

# Everything mounted in the system and every process still running in it
# (a wine server, say) go before the folder does; the folder goes only
# once nothing is mounted under it.
cleanup() {
  local pid
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2>/dev/null)" = "$dir" ] && kill -9 "${pid#/proc/}" 2>/dev/null || true
  done
  for m in dev sys proc; do
    umount -R "$dir/$m" 2>/dev/null || umount -R -l "$dir/$m" 2>/dev/null || true
  done
  if [ -z "${FRESH_KEEP:-}" ] && ! grep -q " $dir/" /proc/mounts; then
    rm -rf --one-file-system "$dir"
  fi
}
trap cleanup EXIT

elapsed() { echo "$(( $(date +%s) - $1 ))"; }

echo "fresh.sh: debootstrap --variant=minbase $suite from $mirror into $dir"
began=$(date +%s)
debootstrap --variant=minbase "$suite" "$dir" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
  { tail -n 20 "$logs/debootstrap.log" >&2; exit 1; }
echo "fresh.sh: the system is made ($(elapsed "$began")s)"

cp /etc/resolv.conf "$dir/etc/resolv.conf"
# No service that a package brings starts inside the system.
printf '#!/bin/sh\nexit 101\n' > "$dir/usr/sbin/policy-rc.d"
chmod +x "$dir/usr/sbin/policy-rc.d"
mount -t proc proc "$dir/proc"
for m in dev sys; do
  mount --rbind "/$m" "$dir/$m"
  mount --make-rprivate "$dir/$m"
done

# The tree as a release tarball has it: what git tracks, with what is not
# committed yet, and no history.
home=/root
if [ -n "$user" ]; then
  home=/home/$user
  chroot "$dir" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo >"$logs/sudo.log" 2>&1
  chroot "$dir" useradd -m -s /bin/bash "$user"
  echo "$user ALL=(ALL) NOPASSWD: ALL" > "$dir/etc/sudoers.d/$user"
fi
tree="$dir$home/tarnex"
mkdir -p "$tree"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard) |
    (cd "$root" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -xf - -C "$tree"
else
  tar -C "$root" --exclude='./build*' -cf - . | tar -xf - -C "$tree"
fi
[ -z "$user" ] || chroot "$dir" chown -R "$user:" "$home/tarnex"

status=0
n=0
for command in "${commands[@]}"; do
  n=$((n + 1))
  log="$logs/command-$n.log"
  echo "fresh.sh: \$ $command"
  began=$(date +%s)
  run=(env -i HOME="$home" USER="${user:-root}" LOGNAME="${user:-root}" SHELL=/bin/bash TERM=dumb
       PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
       bash -c "cd ~/tarnex && $command")
  [ -z "$user" ] || run=(runuser -u "$user" -- "${run[@]}")
  result=0
  chroot "$dir" "${run[@]}" </dev/null >"$log" 2>&1 || result=$?
  took=$(elapsed "$began")
  grep -E '^(== |[a-z.]+\.sh: installing )' "$log" | sed 's/^/    /' || true
  if [ "$result" -eq 0 ]; then
    echo "fresh.sh: exit 0 in $((took / 60)) min $((took % 60)) s: $command"
  else
    tail -n 30 "$log" | sed 's/^/    /'
    echo "fresh.sh: FAILED, exit $result after $((took / 60)) min $((took % 60)) s: $command (output: $log)"
    status=1
    break
  fi
done
exit "$status"
