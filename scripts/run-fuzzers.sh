#!/bin/sh
# Runs each fuzz target for the given number of seconds on a corpus of its own, seeded from
# fuzz/seeds, and prints libFuzzer's closing figures.
set -eu
build=$1
seconds=$2
top=$(cd "$(dirname "$0")/.." && pwd)
# The font libraries' one-time allocations, which live until the process ends.
export LSAN_OPTIONS="suppressions=$top/tests/support/lsan.supp"

# A target's own memory limit, when given, is the third argument.
run() {
  target=$1
  seeds=$2
  rss=${3:-2048}
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss" \
    -print_final_stats=1 "$corpus" "$seeds" 2>&1 |
    grep -E "^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" || true
}

# The picture targets are seeded with generated files of every shape and the picture
# corpus's files of their extensions (letter case ignored), gathered into one folder per target.
pictures="$top/../shared/corpus/pictures"
"$build/fuzz/picture_seed_maker" "$build/seeds/generated"
picture_seeds() {
  folder="$build/seeds/$1"
  mkdir -p "$folder"
  cp "$build/seeds/generated/$1"/* "$folder"
  shift
  for extension in "$@"; do
    [ -d "$pictures" ] && find "$pictures" -type f -iname "*.$extension" -exec cp --backup=numbered {} "$folder" \;
  done
  echo "$folder"
}

run xml_packet_fuzzer "$top/fuzz/seeds/xml"
run binary_packet_fuzzer "$top/fuzz/seeds/binary"
# Inputs as long as the structures the readers take (large pixel arrays, thousands of
# records), mutated at any length from the start rather than grown a little at a time, and
# 2 s at most for one, so that a slow path is a finding. A picture may take up to the 1 GiB
# pixel cap, and given-back mappings stay resident a while.
run_picture() {
  target=$1
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=1048576 -len_control=0 -timeout=2 \
    -rss_limit_mb=4096 -print_final_stats=1 "$corpus" "$2" 2>&1 |
    grep -E "^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" || true
}

run_picture bitmap_picture_fuzzer "$(picture_seeds bitmap bmp)"
run_picture icon_picture_fuzzer "$(picture_seeds icon ico cur)"
run_picture metafile_picture_fuzzer "$(picture_seeds metafile wmf emf)"
run_picture jpeg_picture_fuzzer "$(picture_seeds jpeg jpg jpeg)"
