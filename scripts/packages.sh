# Debian packages that a script needs, installed only when missing. Sourced
# by the scripts:
#   need PACKAGE TEST-COMMAND...     PACKAGE is wanted when the test fails
#   need_build_tools                 what every build of the program needs
#   need_test_tools                  and what its unit and end-to-end tests need
#   need_cross_build NAME            a Linux cross build (cmake/linux-NAME.cmake):
#                                    its compiler, GoogleTest's source, qemu
#   install_missing [APT-GET-OPTION...]
#   as_root COMMAND...               for other steps that change the system
# Installing takes root: the commands run as they are for root, through
# sudo for anyone else, and otherwise the script stops and names what is
# missing. Progress goes to standard error, so that standard output stays
# the script's own.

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

packages_updated=
install_missing() {
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing: ${missing[*]}" >&2
  if [ -z "$packages_updated" ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    packages_updated=1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" "${missing[@]}" >&2
  missing=()
}
