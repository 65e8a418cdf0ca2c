#!/usr/bin/env bash
# check-format.sh -- every C++ file that git tracks follows .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh clang-format
git ls-files '*.cpp' '*.h' '*.hpp' | xargs -r clang-format --dry-run -Werror
