# Debian packages that a script needs, installed only when missing. Sourced
# by the scripts:
#   need PACKAGE TEST-COMMAND...     PACKAGE is wanted when the test fails
#   need_build_tools                 what every build of the program needs
#   need_test_tools                  and what its unit and end-to-end tests need
#   need_cross_build NAME            a Linux cross build (cmake/linux-NAME.cmake):
#                                    its compiler, GoogleTest's source, qemu
#   install_missing [APT-GET-OPTION...]
#   as_root COMMAND...               for other steps that change the system
#   own_build_dirs DIR...            stops where a build folder is not the
#                                    user's to write (one made through sudo)
# Installing takes root: the commands run as they are for root, through
# sudo for anyone else, and otherwise the script stops and names what is
# missing. What is installed is said in one line, and once a minute while it
# lasts; apt-get's own messages are shown only when it fails. All of it goes
# to standard error, so that standard output stays the script's own.

missing=()
need() {
  local pkg=$1; shift
  [[ " ${missing[*]} " != *" $pkg "* ]] || return 0
  "$@" >/dev/null 2>&1 || missing+=("$pkg")
}

need_build_tools() {
  need cmake command -v cmake
  need make command -v make
  need g++ command -v g++
}

need_test_tools() {
  need_build_tools
  need libgtest-dev test -f /usr/include/gtest/gtest.h
  need python3 command -v python3
  need strace command -v strace
}

need_cross_build() {
  local root triple
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  triple=$(sed -n 's/^set(TARNEX_CROSS_TRIPLE \(.*\))$/\1/p' "$root/cmake/linux-$1.cmake")
  need "g++-$triple" command -v "$triple-g++"
  need googletest test -f /usr/src/googletest/CMakeLists.txt
  need qemu-user command -v qemu-aarch64
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "$(basename "$0"): needs root (or sudo) to run: $*" >&2
    exit 1
  fi
}

own_build_dirs() {
  local dir
  for dir in "$@"; do
    if [ -e "$dir" ] && ! [ -w "$dir" ]; then
      echo "$(basename "$0"): $dir belongs to $(stat -c %U "$dir") (made through sudo?): remove it" \
        "with 'sudo rm -rf $dir' and run $(basename "$0") as yourself; it calls sudo for apt-get alone" >&2
      exit 1
    fi
  done
}

# quietly LOG COMMAND...: runs COMMAND with its output added to LOG, saying
# once a minute that it still runs, and returns its status.
quietly() {
  local log=$1 pid waited=0
  shift
  "$@" >>"$log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    waited=$((waited + 1))
    [ $((waited % 60)) -ne 0 ] || echo "  still installing (${waited}s)" >&2
  done
  wait "$pid"
}

packages_updated=
install_missing() {
  [ ${#missing[@]} -gt 0 ] || return 0
  local log status=0
  echo "$(basename "$0"): installing ${missing[*]}" >&2
  # A password prompt must come before the output goes to the log.
  [ "$(id -u)" -eq 0 ] || as_root true
  log=$(mktemp)
  if [ -z "$packages_updated" ]; then
    quietly "$log" as_root env DEBIAN_FRONTEND=noninteractive apt-get update || status=$?
    [ "$status" -ne 0 ] || packages_updated=1
  fi
  [ "$status" -ne 0 ] ||
    quietly "$log" as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "$@" "${missing[@]}" ||
    status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "$(basename "$0"): installing ${missing[*]} failed (apt-get's messages above)" >&2
  fi
  rm -f "$log"
  [ "$status" -eq 0 ] || exit "$status"
  missing=()
}
