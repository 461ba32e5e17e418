#!/usr/bin/env bash
# Sets up the machine, builds TAVRO and its solver programs, and runs a real
# selection on a public pedigree in demo/ (the data file is copied there, since
# a run writes its files beside the data file).
# Usage: bash scripts/demo.sh [command file in examples/public/] (default gg6000_unequal.cmd)
set -euo pipefail
cd "$(dirname "$0")/.."
CMD="${1:-gg6000_unequal.cmd}"
DATA_DIR="${TAVRO_DATA:-$(cd .. && pwd)/shared/data}"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target tavro quorv_program filesocp ecos_wrapper
mkdir -p demo
cp "$DATA_DIR"/gg6000.txt "$DATA_DIR"/warcolak5400.csv demo/
cp examples/public/*.cmd demo/
cd demo
../build/bin/tavro "$CMD"
echo
echo "Files of the run are in $(pwd):"
ls -1
