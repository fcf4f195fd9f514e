# Debian packages that a script needs, installed only when missing. Sourced:
#   need PACKAGE TEST-COMMAND...   notes PACKAGE when TEST-COMMAND fails
#   install_missing [OPTION...]    installs the noted packages with apt-get
#   need_test_tools                needs what the tests need
missing=()
need() {
  local pkg=$1; shift
  "$@" >/dev/null 2>&1 || missing+=("$pkg")
}
updated=
install_missing() {
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "$updated" ]; then
    apt-get update -qq
    updated=1
  fi
  apt-get install -y -qq "$@" "${missing[@]}"
  missing=()
}

# What building the program and running its unit and native end-to-end
# tests take.
need_test_tools() {
  need cmake command -v cmake
  need g++ command -v g++
  need libgtest-dev test -f /usr/include/gtest/gtest.h
  need python3 command -v python3
  need strace command -v strace
}
