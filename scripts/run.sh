#!/usr/bin/env bash
# Builds korvane-quillet and the demo game folder, then starts the program
# on it: the game archives in demo/game, the mod folder demo/mod as the
# working directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF >/dev/null
cmake --build "$build" --target korvane-quillet quillet make-demo-game

# The demo folder is built when missing or older than its builder; the
# builder keeps files of demo/mod that the user has changed.
builder="$build/tools/make-demo-game"
if [[ ! -e "$root/demo/.mod-manifest" || "$builder" -nt "$root/demo/.mod-manifest" ]]; then
  # Its manifest (every file it wrote) is for the tests, not for the user.
  "$builder" "$root/demo" >/dev/null
fi
cd "$root/demo/mod"
QUILLET_GAME_DIR="$root/demo/game" exec "$build/app/korvane-quillet" "$@"
