#!/usr/bin/env bash
# The check of the README's command that spreads files over several hosts
# with GNU parallel and ssh, which the usual run leaves out: installs what it
# needs when missing, builds the release program into build-remote/ and runs
# the test labelled "remote", which starts two ssh servers of its own on
# loopback addresses as the hosts. Starting them takes root (or sudo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-remote"

source "$root/scripts/packages.sh"
need_build_tools
need libgtest-dev test -f /usr/include/gtest/gtest.h
need python3 command -v python3
need parallel command -v parallel
need rsync command -v rsync
need openssh-client command -v ssh
need openssh-server test -x /usr/sbin/sshd
install_missing

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNEX_TESTS=ON -DTARNEX_REMOTE_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target tarnex
as_root ctest --test-dir "$build" -L remote --output-on-failure -V
