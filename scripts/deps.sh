#!/usr/bin/env bash
# Finds what the build needs on Debian by asking the installed tools and compilers, and
# installs the packages of this release that are missing (as root), or prints the one
# apt-get line to run (otherwise).
#   scripts/deps.sh build   make and a C++ compiler: all that `make` needs, and the
#                           source of Debian's Syzygy prober (fathom) in build/fathom
#   scripts/deps.sh web     what scripts/web.sh needs to build and serve the page: Node.js,
#                           npm and Emscripten besides the build's own
#   scripts/deps.sh check   everything scripts/check.sh needs: CMake and Ninja, the 32-bit
#                           runtime, googletest, clang with its sanitizer and fuzzer
#                           runtimes, the Windows and aarch64 cross tools with wine and
#                           qemu-user, Node.js and stockfish, man and groff, Emscripten
#                           and Chromium (the WebAssembly build and its browser test,
#                           the page's test) with a font, and the pinned clang-format
#                           (from npm, into build/clang-format)
set -euo pipefail
mode=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The first of the named packages that this release has (names change between
# releases); the first name when apt knows none of them (its lists not yet read).
package() {
  local p
  for p in "$@"; do
    # grep reads to the end: with -q it could stop early and fail the pipe.
    if apt-cache policy "$p" 2>/dev/null | grep 'Candidate: [^(]' >/dev/null; then
      echo "$p"
      return
    fi
  done
  echo "$1"
}

# Compiles and links a small threaded C++ program with the given compiler and flags.
links() {
  printf '%s\n' '#include <iostream>' '#include <thread>' \
    'int main() { std::thread t([] { std::cout << ""; }); t.join(); }' >"$tmp/probe.cpp"
  "$@" -std=c++20 "$tmp/probe.cpp" -o "$tmp/probe" >/dev/null 2>&1
}
# Links an empty libFuzzer target.
links_fuzzer() {
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$tmp/fuzz.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$tmp/fuzz.cpp" -o "$tmp/fuzz" >/dev/null 2>&1
}
# The major version of a compiler, or of the one its Debian package would install.
major() {
  if command -v "$1" >/dev/null 2>&1; then
    "$1" -dumpversion | cut -d. -f1
  else
    { apt-cache depends "$2" 2>/dev/null || true; } | sed -n "s/.*Depends: $2-\([0-9][0-9]*\)$/\1/p" | head -n 1
  fi
}

want=()
need_cmd() { command -v "$1" >/dev/null 2>&1 || want+=("$(package "${@:2}")"); }

# What installs by name: commands and files that no compiler is asked about.
tools() {
  need_cmd make make
  need_cmd g++ g++
  # apt-get source unpacks with dpkg-source.
  [ -f "$root/build/fathom/src/tbprobe.c" ] || need_cmd dpkg-source dpkg-dev
  if [ "$mode" = web ]; then
    need_cmd node nodejs
    need_cmd npm npm
    need_cmd em++ emscripten
  fi
  [ "$mode" = check ] || return 0
  need_cmd cmake cmake
  need_cmd ninja ninja-build
  need_cmd man man-db
  need_cmd groff groff-base
  need_cmd clang++ clang
  need_cmd x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
  need_cmd x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix
  need_cmd wine wine
  command -v qemu-aarch64 >/dev/null 2>&1 || command -v qemu-aarch64-static >/dev/null 2>&1 ||
    want+=("$(package qemu-user qemu-user-static)")
  need_cmd aarch64-linux-gnu-ld binutils-aarch64-linux-gnu
  need_cmd node nodejs
  need_cmd npm npm
  need_cmd em++ emscripten
  need_cmd chromium chromium
  [ -e /usr/src/googletest/CMakeLists.txt ] || want+=(googletest)
  echo '#include <benchmark/benchmark.h>' | g++ -E -x c++ - >/dev/null 2>&1 || want+=(libbenchmark-dev)
  [ -x /usr/games/stockfish ] || command -v stockfish >/dev/null 2>&1 || want+=(stockfish)
  [ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || want+=(fonts-dejavu-core)
}

# What the compilers themselves must find, asked of them (a probe fails too while the
# compiler is missing, which is right: it needs the runtime as well). The package names
# carry the release's compiler versions.
runtimes() {
  [ "$mode" = check ] || return 0
  links g++ -m32 -static || want+=(g++-multilib)
  local clang_major gcc_major
  clang_major=$(major clang++ clang)
  gcc_major=$(major g++ g++)
  links clang++ -fsanitize=address,undefined && links clang++ -fsanitize=thread && links_fuzzer ||
    want+=("$(package "libclang-rt-$clang_major-dev" "libclang-common-$clang_major-dev")")
  # Link-time optimisation with clang: the GNU linkers (also the aarch64 one) read its
  # bitcode through LLVM's plugin.
  links clang++ -flto -O2 || want+=("llvm-$clang_major-linker-tools")
  # clang's own driver with the cross C and C++ libraries: never g++-aarch64-linux-gnu,
  # which Debian will not install beside g++-multilib.
  if ! links clang++ --target=aarch64-linux-gnu -static; then
    want+=(libc6-dev-arm64-cross "$(package "libstdc++-$gcc_major-dev-arm64-cross" \
      libstdc++-{16,15,14,13,12}-dev-arm64-cross)")
  fi
}

# The packages are installed without the ones they only recommend (everything needed is
# named); the line printed for a user who is not root installs the same.
apt_options=(-y --no-install-recommends)

# apt's own progress, read from its status descriptor, in one line for every tenth of the
# download and of the installation (a fresh machine takes minutes here).
progress() {
  local kind _ percent what step last=
  while IFS=: read -r kind _ percent what; do
    case $kind in
      dlstatus) kind=downloading ;;
      pmstatus) kind=installing ;;
      pmerror) echo "  error: $what" >&2; continue ;;
      *) continue ;;
    esac
    [[ $percent =~ ^[0-9]+ ]] || continue
    step=$((BASH_REMATCH / 10 * 10))
    if [ "$kind $step" != "$last" ]; then
      last="$kind $step"
      echo "  $kind $step % after $((SECONDS - start)) s: $what" >&2
    fi
  done
}

install() {
  [ ${#want[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:"
    echo "  apt-get update && apt-get install ${apt_options[*]} ${want[*]}"
    exit 1
  fi
  echo "installing: ${want[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  local start=$SECONDS
  apt-get install -qq "${apt_options[@]}" -o APT::Status-Fd=3 "${want[@]}" 3>&1 >/dev/null | progress
  echo "  installed in $((SECONDS - start)) s" >&2
}

# The layout check's clang-format (scripts/format-check.sh tells why this one): the npm
# package from scripts/clang-format's lock file, installed into build/clang-format anew
# whenever the lock file there differs. It carries a binary for x86-64 Linux only;
# elsewhere format-check.sh says what is missing.
# Debian's Syzygy tablebase prober: the source package fathom, unpacked into build/fathom
# (Debian ships it only as a shared library, and not at all for Windows), which make and
# CMake compile into a static archive for each target. apt reads source packages only
# from a deb-src entry: one for this release is added when there is none. Without the
# source the engine builds without tablebases.
fathom() {
  local dest=$root/build/fathom
  [ -f "$dest/src/tbprobe.c" ] && return 0
  if ! apt-get source --print-uris fathom >/dev/null 2>&1; then
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    if [ "$(id -u)" -ne 0 ] || [ -z "$codename" ]; then
      echo "No tablebases: apt has no deb-src entry for Debian's fathom source. As root:" >&2
      echo "  printf 'Types: deb-src\\nURIs: http://deb.debian.org/debian\\nSuites: $codename\\nComponents: main\\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\\n' >/etc/apt/sources.list.d/tessaryn-deb-src.sources && apt-get update" >&2
      echo "  and run $0 again." >&2
      [ "$mode" = check ] && exit 1
      return 0
    fi
    echo "adding a deb-src entry for $codename (/etc/apt/sources.list.d/tessaryn-deb-src.sources)" >&2
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: $codename" "Components: main" \
      "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" >/etc/apt/sources.list.d/tessaryn-deb-src.sources
    apt-get update -qq
  fi
  echo "fetching Debian's fathom source into build/fathom" >&2
  local unpack=$tmp/fathom
  mkdir -p "$unpack"
  # As root apt downloads unsandboxed and says so on standard error.
  (cd "$unpack" && apt-get source -qq fathom 2>&1 | grep -v -e 'unsandboxed' -e '^dpkg-source: info' >&2 || true)
  local unpacked
  unpacked=$(find "$unpack" -mindepth 2 -maxdepth 3 -path '*/src/tbprobe.c' | head -n 1)
  if [ -z "$unpacked" ]; then
    echo "apt-get source fathom failed: the engine builds without tablebases" >&2
    [ "$mode" = check ] && exit 1
    return 0
  fi
  mkdir -p "$root/build"
  rm -rf "$dest"
  mv "$(dirname "$(dirname "$unpacked")")" "$dest"
  echo "  $(basename "$(ls -d "$unpack"/*.dsc)" .dsc) in build/fathom" >&2
}

formatter() {
  [ "$mode" = check ] && [ "$(uname -m)" = x86_64 ] || return 0
  local src=$root/scripts/clang-format dest=$root/build/clang-format
  if cmp -s "$src/package-lock.json" "$dest/package-lock.json" && [ -x "$dest/node_modules/clang-format/bin/linux_x64/clang-format" ]; then
    return 0
  fi
  echo "installing clang-format 15 (npm package clang-format 1.8.0) into build/clang-format" >&2
  rm -rf "$dest"
  mkdir -p "$dest"
  cp "$src/package.json" "$src/package-lock.json" "$dest/"
  "$root/scripts/npm-ci.sh" "$dest"
}

collect() {
  want=()
  tools
  runtimes
}

# The package lists are read only when something is missing.
collect
if [ ${#want[@]} -gt 0 ] && [ "$(id -u)" -eq 0 ]; then
  echo "reading the package lists (apt-get update)" >&2
  apt-get update -qq
  collect
fi
install
# Once the compilers are there, their probes may name a runtime that the guess from
# the package lists missed: one more round.
collect
install
collect
if [ ${#want[@]} -gt 0 ]; then
  echo "Still missing after installing: ${want[*]}" >&2
  exit 1
fi
fathom
formatter
