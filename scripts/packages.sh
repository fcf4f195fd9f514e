# Debian packages that a script needs, installed only when missing. Sourced:
#   need PACKAGE TEST-COMMAND...   notes PACKAGE when TEST-COMMAND fails
#   install_missing [OPTION...]    installs the noted packages with apt-get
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
