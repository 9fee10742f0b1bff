#!/usr/bin/env bash
# Builds, runs and tests chaingen on Debian 12. Installs what is missing first.
#
#   ./dev.sh run       build (release) and open the window
#   ./dev.sh test      build with warnings as errors and run every test
#   ./dev.sh asan      build and run the tests under AddressSanitizer + UBSan
#   ./dev.sh fuzz      build the fuzz targets and run each for a few seconds;
#                      "fuzz SECONDS" runs each that long in fork mode, going
#                      on past slow units (FUZZ_JOBS jobs, half the cores)
#   ./dev.sh format    check that the sources are clang-formatted
#   ./dev.sh bench     build (release) and run the benchmark
#   ./dev.sh screenshots  remake the README's pictures of the windows (docs/)
#   ./dev.sh package   build the Debian package into build/package/
#   ./dev.sh install   build the Debian package and install it with apt-get
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

PACKAGES=(cmake make g++ pkg-config libgtest-dev qt6-base-dev qt6-svg-dev libgl-dev
          xvfb xauth x11-utils clang libclang-rt-14-dev clang-format man-db
          graphviz nlohmann-json3-dev)  # graphviz: the tests check the parse trees' DOT with dot
PACKAGES+=(time)  # bench/listing.sh measures with /usr/bin/time
PACKAGES+=(xdotool python3)  # the window's smoke test drives the program and its close box
PACKAGES+=(dbus at-spi2-core python3-pyatspi)  # bench/list_keys_atspi.sh: a listening screen reader
# libgraphviz-dev: the parsing window lays its automaton out with libgvc;
# bison: the LR benchmark's other side.
PACKAGES+=(libgraphviz-dev bison)
# libfst-tools, foma: bench/automata.sh's other side.
PACKAGES+=(libfst-tools foma)
# Qt's own texts in Russian (qtbase_ru.qm): the program loads it, the tests check it.
PACKAGES+=(qt6-translations-l10n)
# For the package step: building the .deb (dpkg-shlibdeps, file) and checking
# it (.ci/check_package; lintian checks it against Debian's policy).
PACKAGE_TOOLS=(dpkg-dev file desktop-file-utils appstream xdotool lintian)
JOBS=$(nproc 2>/dev/null || echo 2)

as_root() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

install_missing() {  # [extra package...]
  local missing=()
  for package in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$JOBS"
}

package() {
  install_missing "${PACKAGE_TOOLS[@]}"
  build package
  rm -f build/package/chaingen_*.deb
  cpack --preset package
}

case "${1:-}" in
  run)
    install_missing
    build release
    exec ./build/release/ui/chaingen
    ;;
  test)
    install_missing
    build ci
    ctest --preset ci -j "$JOBS"
    ;;
  asan)
    install_missing
    build asan
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$JOBS"
    ;;
  fuzz)
    install_missing
    build fuzz
    mkdir -p build/fuzz/corpus-grammar_file build/fuzz/corpus-generation build/fuzz/corpus-transform
    if [ $# -ge 2 ]; then
      [[ "$2" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a positive number" >&2; exit 2; }
      # A long run: each target for SECONDS in fork mode, whose jobs record a
      # slow or memory-hungry unit in build/fuzz/ and go on (a crash ends it).
      seconds=("$2" "$2" "$2")
      mode=(-fork="${FUZZ_JOBS:-$(( (JOBS + 1) / 2 ))}" -ignore_timeouts=1 -ignore_ooms=1)
    else
      seconds=(5 20 10)  # the short run CI does
      mode=()
    fi
    build/fuzz/fuzz/fuzz_grammar_file "${mode[@]}" -max_total_time="${seconds[0]}" \
      -timeout=10 -rss_limit_mb=2048 -dict=fuzz/grammar_file.dict \
      -artifact_prefix=build/fuzz/ build/fuzz/corpus-grammar_file fuzz/corpus-grammar_file
    build/fuzz/fuzz/fuzz_generation "${mode[@]}" -max_total_time="${seconds[1]}" \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/ \
      build/fuzz/corpus-generation fuzz/corpus-generation
    build/fuzz/fuzz/fuzz_transform "${mode[@]}" -max_total_time="${seconds[2]}" \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/ \
      build/fuzz/corpus-transform fuzz/corpus-generation
    ;;
  format)
    install_missing
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
    ;;
  screenshots)
    install_missing
    build ci
    mkdir -p docs
    xvfb-run -a -s "-screen 0 1280x1024x24" ./build/ci/tests/ui/make_screenshots docs
    ;;
  bench)
    install_missing
    build release
    ./build/release/bench/chaingen-bench "${@:2}"
    ;;
  package)
    package
    ;;
  install)
    package
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y ./build/package/chaingen_*.deb
    ;;
  *)
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 2
    ;;
esac
