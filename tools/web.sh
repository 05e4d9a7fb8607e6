#!/usr/bin/env bash
# Fathomdrift in a browser: installs what is missing (Debian 12: tools/setup.sh
# web), builds the page into build-web/ with the "web" CMake preset (Debian's
# emscripten) and serves it on http://127.0.0.1:8018/ for playing.
#   tools/web.sh                 build and serve
#   tools/web.sh --port N        serve on another port
#   tools/web.sh --host ADDR     serve on ADDR (0.0.0.0: to the whole network)
#   tools/web.sh --build-only    build, do not serve
#   tools/web.sh --dist DIR      build, then write the static folder for any
#                                web host (precompressed) into DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
here=$PWD
cd "$root"

port=8018
host=127.0.0.1
serve=1
dist=
while (($#)); do
  case $1 in
    --build-only) serve=0 ;;
    --port) port=$2; shift ;;
    --host) host=$2; shift ;;
    --dist)
      # Relative to where the script was started.
      case $2 in /*) dist=$2 ;; *) dist=$here/$2 ;; esac
      serve=0; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "tools/web.sh: unknown option $1" >&2; exit 64 ;;
  esac
  shift
done

"$root/tools/setup.sh" web

# emscripten's own JavaScript tools need Debian's node modules (acorn) when
# the node in use is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset web "${launcher[@]}" >/dev/null
cmake --build --preset web

if [ -n "$dist" ]; then
  node web/make-offline.js --dist build-web "$dist"
fi
if ((serve)); then
  exec node tests/web/serve.js build-web "$port" "$host"
fi
