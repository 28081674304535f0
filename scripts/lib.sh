# shellcheck shell=bash
# What the scripts share. Each sources it first:
#   . "$(dirname "$0")/lib.sh"
# It sets root (the checkout) and gives:
#   say TEXT...              one line on the standard error, after the script's name
#   die TEXT...              that line, then exit 1
#   build_dir NAME           the build folder: $BUILD_DIR, else $root/NAME
#   install_deps [PKG...]    the Debian packages of the build and the tests, and these
#   launcher                 the CMake arguments that compile through ccache, when it is there
#   on_exit COMMAND [ARG...] runs the command when the script exits, the last one given first
#   start_display [LOG]      an Xvfb on a display number no other server holds, DISPLAY set to
#                            it, stopped at the exit
#   build_native FOLDER TARGET...
#                            configures a native build without the windows into FOLDER and builds
#                            the targets; torvex_make_fixtures among them writes sample files
#                            (tests/support/MakeFixtures.cpp): FOLDER/torvex_make_fixtures KIND FILE
# Sourcing it turns on `set -euo pipefail`.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script_name=${0##*/}

say() { printf '%s: %s\n' "$script_name" "$*" >&2; }
die() {
  say "$*"
  exit 1
}

build_dir() { printf '%s\n' "${BUILD_DIR:-$root/$1}"; }

# shellcheck disable=SC2120 # the extra packages are optional
install_deps() { "$root/scripts/install-deps" "$@"; }

launcher=()
! command -v ccache >/dev/null || launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

exit_actions=()
on_exit() {
  local action
  action=$(printf '%q ' "$@")
  exit_actions=("$action" "${exit_actions[@]}")
}
# shellcheck disable=SC2317 # run by the trap below
run_exit_actions() {
  local action
  for action in "${exit_actions[@]}"; do
    eval "$action" || true
  done
}
trap run_exit_actions EXIT

start_display() {
  local log=${1:-/dev/null} number_file pid number=
  number_file=$(mktemp)
  on_exit rm -f "$number_file"
  # The server picks a free display number itself and writes it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
  pid=$!
  on_exit kill "$pid"
  # A loaded machine may take its time: up to a minute.
  for _ in $(seq 1 600); do
    number=$(tr -dc 0-9 <"$number_file")
    [ -z "$number" ] || break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    [ "$log" = /dev/null ] || cat "$log" >&2
    kill -0 "$pid" 2>/dev/null || die "Xvfb ended without a display"
    die "Xvfb gave no display within a minute"
  fi
  export DISPLAY=:$number
}

build_native() {
  local folder=$1
  shift
  cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DTORVEX_BUILD_UI=OFF -DTORVEX_BUILD_TESTS=ON -DTORVEX_WERROR=ON >/dev/null
  cmake --build "$folder" -j2 --target "$@"
}
