#!/usr/bin/env bash
# The web front end's tests: Vitest on the page's pure functions, then the browser
# tests, which drive Debian's chromium against the embedded page as the asset server
# serves it (the real files and content security policy; loopback only).
# Uses TALMORA_BUILD_DIR (default: build/debug of this worktree) for the asset server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TALMORA_BUILD_DIR:-$root/build/debug}"
server="$build/apps/desktop/native/talmora_web_asset_server"
[[ -x "$server" ]] || { echo "web.sh: $server is missing: build the debug preset first" >&2; exit 1; }

cd "$root/apps/desktop/web"
node_modules/.bin/vitest run --config vitest.config.ts
NORQUILL_ASSET_SERVER="$server" node_modules/.bin/vitest run --config vitest.browser.config.ts
