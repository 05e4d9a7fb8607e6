#!/usr/bin/env bash
# Every set-up step against a stand-in apt-get that records what it is asked
# (and refuses what APT_REFUSE names, as apt does when a node from outside
# Debian clashes with Debian's npm). The steps run from a copy of tools/ on a
# PATH of stand-ins: with nothing there, everything of a step's list must be
# asked for; with everything there, apt-get must not run at all; with some
# there, exactly the rest. Usage: setup_test.sh <repository>
set -uo pipefail
repo=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/setup-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# What each step needs from Debian, package by package.
play="build-essential cmake pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev
  libsdl-mixer1.2-dev libx11-dev libcurl4-openssl-dev fonts-noto-core"
# Without a clang, its runtime is the default clang's (libclang-rt-dev).
test="$play ccache lld libgtest-dev libbenchmark-dev libsdl-gfx1.2-dev libpixman-1-dev clang libclang-rt-dev
  valgrind stress-ng xvfb xdotool x11-utils imagemagick python3-cairo vorbis-tools libstb-dev
  weston libsdl1.2-compat libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev zlib1g-dev postgresql
  util-linux curl desktop-file-utils appstream man-db groff-base"
web="cmake emscripten vorbis-tools nodejs libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev
  libsdl-mixer1.2-dev libstb-dev fonts-noto-core"
web_test="$web chromium npm"
board="$play $web libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev zlib1g-dev"
package="$play dpkg-dev debhelper lintian"
windows="cmake build-essential gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix dpkg-dev zip unzip
  wine wine64 fonts-noto-core googletest xvfb xdotool imagemagick x11-utils libx11-dev"

# The steps, each with what it sets up: "expected set|command line".
steps=(
  "play|tools/setup.sh play"
  "test|tools/setup.sh"
  "test|tools/setup.sh test"
  "web|tools/setup.sh web"
  "web_test|tools/setup.sh web-test"
  "package|tools/setup.sh package"
  "windows|tools/setup.sh windows"
  "windows|tools/windows.sh --setup-only"
  "play|tools/play.sh"
  "web|tools/web.sh --build-only"
  "board|tools/setup.sh board"
  "board|tools/board.sh --build-only"
  "web_test board|tools/web-test.sh"
  "package|tools/make-deb.sh"
  "package|tools/package-test.sh"
  "test|tools/bench.sh"
  # The browser and Windows builds run beside the tests; all is set up
  # before any of them.
  "test web_test windows|tools/test.sh"
)

# The commands and files whose presence the steps look for.
commands="g++ make cmake pkg-config ccache ld.lld clang++ valgrind stress-ng Xvfb xdotool xprop xwininfo weston
  convert import oggenc desktop-file-validate appstreamcli man groff emcc node npm chromium
  dpkg-buildpackage dh lintian x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix dpkg-source
  zip unzip wine runuser curl"
files="/usr/include/SDL/SDL.h /usr/include/SDL/SDL_image.h /usr/include/SDL/SDL_ttf.h
  /usr/include/SDL/SDL_mixer.h /usr/include/SDL/SDL_gfxPrimitives.h /usr/include/pixman-1/pixman.h
  /usr/include/X11/Xlib.h /usr/include/x86_64-linux-gnu/curl/curl.h
  /usr/include/gtest/gtest.h /usr/include/benchmark/benchmark.h /usr/include/stb/stb_image.h
  /usr/include/stb/stb_truetype.h /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
  /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a /usr/bin/python3
  /usr/lib/wine/wine64 /usr/src/googletest/CMakeLists.txt
  /etc/apt/sources.list.d/fathomdrift-src.sources
  /usr/lib/x86_64-linux-gnu/sdl12-compat/libSDL-1.2.so.0
  /usr/include/httplib.h /usr/include/sqlite3.h /usr/include/postgresql/libpq-fe.h
  /usr/include/openssl/evp.h /usr/include/zlib.h /usr/lib/postgresql/15/bin/initdb"

# The clang of each release the set-up holds on: its version, its resource
# folder and the package of its runtime (the fuzzer's library in it).
releases=(
  "Debian 12|14.0.6|/usr/lib/llvm-14/lib/clang/14.0.6|libclang-rt-14-dev"
  "Debian 13|19.1.7|/usr/lib/llvm-19/lib/clang/19|libclang-rt-19-dev"
)
# The clang stand-ins answer as Debian 12's unless told otherwise.
clang_version=14.0.6
clang_resources=/usr/lib/llvm-14/lib/clang/14.0.6

# A copy of the tools in a tree of its own, so nothing real is built or written.
tree=$work/repo
mkdir -p "$tree/resources" "$tree/tests/web" "$tree/build"
cp -r "$repo/tools" "$tree/"
cp -r "$repo/debian" "$tree/"

# scenario NAME PRESENT: a PATH and a system root where only the basics and
# the commands and files in PRESENT exist; sets $bin and $sysroot.
scenario() {
  local name=$1 present
  present=" $(echo $2) "
  bin=$work/$name/bin
  sysroot=$work/$name/root
  mkdir -p "$bin" "$sysroot"
  local tool real
  for tool in bash env dirname nproc id cat mktemp grep diff rm cp cmp sed mkdir ls touch tr head \
    tail sort xargs wc cut sleep basename readlink realpath timeout; do
    real=$(PATH=/usr/bin:/bin command -v "$tool") && ln -sf "$real" "$bin/$tool"
  done
  cat >"$bin/apt-get" <<'EOF'
#!/bin/bash
# A question of the sources' exact versions installs nothing.
[ "$1 $2" = "source --print-uris" ] && exit 0
echo "$*" >>"$APT_LOG"
for arg in "$@"; do
  for refused in $APT_REFUSE; do
    if [ "$arg" = "$refused" ]; then
      echo "Some packages could not be installed."
      echo "The following packages have unmet dependencies:"
      echo " nodejs : Conflicts: $refused"
      echo "E: Unable to correct problems, you have held broken packages." >&2
      exit 100
    fi
  done
done
exit 0
EOF
  printf '#!/bin/bash\nexec "$@"\n' >"$bin/sudo"
  chmod +x "$bin/apt-get" "$bin/sudo"
  local item
  for item in $commands; do
    [[ "$present" == *" $item "* ]] || continue
    printf '#!/bin/bash\nexit 0\n' >"$bin/$item"
    chmod +x "$bin/$item"
  done
  # clang++ tells its version and where its runtime lies.
  if [[ "$present" == *" clang++ "* ]]; then
    printf '#!/bin/bash\ncase "$1" in\n-dumpversion) echo %s ;;\n-print-resource-dir) echo %s ;;\nesac\n' \
      "$clang_version" "$clang_resources" >"$bin/clang++"
  fi
  for item in $files; do
    [[ "$present" == *" $item "* ]] || continue
    mkdir -p "$sysroot$(dirname "$item")"
    printf '#!/bin/bash\nexit 0\n' >"$sysroot$item"
    chmod +x "$sysroot$item"
  done
}

# run_step NAME REFUSE COMMAND...: runs one step there; its apt-get calls in
# $work/apt.log, its output in $work/out.
run_step() {
  local refuse=$1
  shift
  : >"$work/apt.log"
  (cd "$tree" && env -i PATH="$bin" HOME="$work/home" TMPDIR="$work" APT_LOG="$work/apt.log" \
    APT_REFUSE="$refuse" FATHOMDRIFT_SETUP_ROOT="$sysroot" timeout 120 bash "$@") \
    >"$work/out" 2>&1
}

# The packages the last step asked apt-get to install, one a line, sorted.
asked() {
  sed -n 's/^install //p' "$work/apt.log" | tr ' ' '\n' | grep -v '^-' | grep -v '^$' | sort -u
}
# The packages of the named sets, one a line, sorted.
expected() {
  local sets=$1 set
  for set in $sets; do
    printf '%s\n' ${!set}
  done | sort -u
}

check_step() {
  local label=$1 want=$2 step=$3
  local got
  got=$(asked)
  if [ "$got" != "$want" ]; then
    fail "$label: $step asked apt-get for [$(echo $got)], wanted [$(echo $want)]"
    sed 's/^/    /' "$work/out" | head -n 20
  elif [ -n "$want" ] && ! grep -q '^update' "$work/apt.log"; then
    fail "$label: $step installed without updating the package lists"
  else
    echo "PASS $label: $step"
  fi
}

# Nothing there: every step asks for its whole list.
scenario bare ""
for entry in "${steps[@]}"; do
  sets=${entry%%|*}
  step=${entry#*|}
  run_step "" $step
  check_step "nothing installed" "$(expected "$sets")" "$step"
done

# Everything there: apt-get is never run.
scenario full "$commands $files"
for entry in "${steps[@]}"; do
  step=${entry#*|}
  run_step "" $step
  if [ -s "$work/apt.log" ]; then
    fail "everything installed: $step ran apt-get: $(cat "$work/apt.log")"
  else
    echo "PASS everything installed: $step"
  fi
done

# Some there, among them a node and npm from outside Debian: exactly the rest.
missing_commands=" pkg-config oggenc emcc clang++ chromium xwininfo "
missing_files=" /usr/include/SDL/SDL_ttf.h /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf "
present=""
for item in $commands $files; do
  [[ "$missing_commands$missing_files" == *" $item "* ]] || present="$present $item"
done
scenario some "$present"
# The packages behind the missing ones, by set.
some_play="pkg-config libsdl-ttf2.0-dev fonts-noto-core"
some_test="$some_play clang libclang-rt-dev vorbis-tools x11-utils"
some_web="emscripten vorbis-tools libsdl-ttf2.0-dev fonts-noto-core"
some_web_test="$some_web chromium"
some_board="$some_play $some_web"
some_package="$some_play"
some_windows="fonts-noto-core x11-utils"
for entry in "${steps[@]}"; do
  sets=${entry%%|*}
  step=${entry#*|}
  run_step "" $step
  check_step "some installed" "$(expected "$(echo "$sets" | sed -E 's/(^| )/\1some_/g')")" "$step"
done

# Each release's clang without its runtime: exactly the runtime of that
# clang's version is asked for; with it, nothing.
for release in "${releases[@]}"; do
  IFS='|' read -r name clang_version clang_resources runtime <<<"$release"
  rt_file="$clang_resources/lib/linux/libclang_rt.fuzzer-x86_64.a"
  present=""
  for item in $commands $files; do
    case "$item" in */libclang_rt.fuzzer-x86_64.a) ;; *) present="$present $item" ;; esac
  done
  scenario "rt-${clang_version%%.*}" "$present"
  run_step "" tools/setup.sh test
  check_step "$name's clang $clang_version without its runtime" "$runtime" "tools/setup.sh test"
  scenario "rt-${clang_version%%.*}-there" "$present"
  mkdir -p "$sysroot$(dirname "$rt_file")"
  : >"$sysroot$rt_file"
  run_step "" tools/setup.sh test
  if [ -s "$work/apt.log" ]; then
    fail "$name's clang with its runtime: apt-get ran: $(cat "$work/apt.log")"
  else
    echo "PASS $name's clang $clang_version with its runtime: nothing asked"
  fi
done
clang_version=14.0.6
clang_resources=/usr/lib/llvm-14/lib/clang/14.0.6

# apt refuses Debian's npm beside a node from elsewhere without one: one line
# names the package and why, the rest is still installed, and the step fails.
present=""
for item in $commands $files; do
  [ "$item" = npm ] || [ "$item" = chromium ] || present="$present $item"
done
scenario no_npm "$present"
if run_step "npm" tools/setup.sh web-test; then
  fail "a refused package: setup.sh web-test succeeded"
fi
if ! grep -qx 'setup: apt-get refused npm: nodejs : Conflicts: npm' "$work/out"; then
  fail "a refused package: no line naming npm and why; the output was:"
  sed 's/^/    /' "$work/out"
elif grep -q 'refused chromium' "$work/out" || ! grep -qx 'install -y -qq --no-install-recommends chromium' "$work/apt.log"; then
  fail "a refused package: chromium was not installed on its own after npm was refused"
else
  echo "PASS a refused package is named with its reason, and the others still installed"
fi

if ((failures)); then
  echo "FAIL set-up steps: $failures"
  exit 1
fi
echo "PASS set-up steps"
