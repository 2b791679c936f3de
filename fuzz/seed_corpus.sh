#!/usr/bin/env bash
# Copies a fuzz target's seed inputs into a working corpus folder:
#
#   fuzz/seed_corpus.sh TARGET FOLDER VERSION
#
# A seed named *.in is a parameter file whose first line names the version:
# "@PROJECT_VERSION@" in it becomes VERSION (the program's, from
# project(VERSION)), byte for byte otherwise (CR LF line ends stay).
set -euo pipefail
target="$1" folder="$2" version="$3"
seeds="$(dirname "${BASH_SOURCE[0]}")/corpus/$target"
mkdir -p "$folder"
for seed in "$seeds"/*; do
    name=$(basename "$seed")
    if [[ "$name" == *.in ]]; then
        sed "1s/@PROJECT_VERSION@/$version/" "$seed" >"$folder/${name%.in}"
    else
        cp "$seed" "$folder/$name"
    fi
done
