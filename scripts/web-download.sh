#!/usr/bin/env bash
# web-download.sh -- measures what a player downloads from the web build as scripts/web.sh --serve
# serves it (gzipped): every response's bytes on a first visit played to its first frame, with the
# service worker's caching, and the total of a second visit. Builds build/web/ first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh chromium
command -v npm >/dev/null || scripts/deps.sh npm
scripts/web.sh >/dev/null
cd tests/web
npm ci --no-audit --no-fund --loglevel=error >/dev/null
node download.mjs
