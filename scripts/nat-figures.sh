#!/usr/bin/env bash
# nat-figures.sh -- the lobby's paths measured: the NAT test's matches (direct between two
# endpoint-independent routers, relayed through the others) played at the wall clock's pace, with
# each joiner's time to the fight and its rollback figures. Needs root, like the test.
# Usage: scripts/nat-figures.sh [GAME]
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/release/app/tarnholme}
TARN_NAT_REAL_TIME=1 tests/net/nat_traversal.sh "$game" tests/net
