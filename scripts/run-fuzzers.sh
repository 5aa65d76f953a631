#!/bin/sh
# Runs each fuzz target for the given number of seconds on a corpus of its own, seeded from
# fuzz/seeds, and prints libFuzzer's closing figures. A third argument, "storage" or
# "pictures", runs only those targets.
set -eu
build=$1
seconds=$2
only=${3:-all}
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

# The picture targets are seeded with the picture corpus's files of their extensions
# (letter case ignored), gathered into one folder per target.
pictures="$top/../shared/corpus/pictures"
picture_seeds() {
  folder="$build/seeds/$1"
  shift
  mkdir -p "$folder"
  for extension in "$@"; do
    [ -d "$pictures" ] && find "$pictures" -type f -iname "*.$extension" -exec cp --backup=numbered {} "$folder" \;
  done
  echo "$folder"
}

# The storage targets: inputs up to 256 KB, so that wide structures and memos of many
# kilobytes are within reach; any input slower than 2 s is a finding, as a path quadratic in
# the input's size would be; the dialect's tokens as a dictionary. Printed: executions,
# coverage (cov, ft), the corpus and its largest input, peak memory, and any finding.
run_storage() {
  target=$1
  max_len=$2
  shift 2
  corpus="$build/corpus/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$build/logs" "$build/artifacts"
  echo "== $target: $seconds s, inputs up to $max_len bytes"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=2 -max_len="$max_len" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$corpus" "$@" >"$log" 2>&1 || true
  grep -E "^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY|Test unit written" "$log" || true
  largest=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -n 1)
  echo "corpus: $(find "$corpus" -type f | wc -l) inputs, the largest ${largest:-0} bytes"
}

storage_seeds="$build/seeds/storage"
make_storage_seeds() {
  mkdir -p "$storage_seeds/xml" "$storage_seeds/binary" "$storage_seeds/structure"
  "$build/fuzz/make_storage_seeds" "$storage_seeds/xml" "$storage_seeds/binary" \
    "$storage_seeds/structure"
}

if [ "$only" != pictures ]; then
  make_storage_seeds
  run_storage xml_packet_fuzzer 262144 -dict="$top/fuzz/xml_packet.dict" \
    "$top/fuzz/seeds/xml" "$storage_seeds/xml"
  run_storage binary_packet_fuzzer 262144 -dict="$top/fuzz/binary_packet.dict" \
    "$top/fuzz/seeds/binary" "$storage_seeds/binary"
  run_storage xml_structure_fuzzer 65536 "$storage_seeds/structure"
  run_storage journal_reader_fuzzer 262144 "$top/fuzz/seeds/journal"
fi
[ "$only" = storage ] && exit 0
# A picture may take up to the 1 GiB pixel cap, and given-back mappings stay resident a while.
run bitmap_picture_fuzzer "$(picture_seeds bitmap bmp)" 4096
run icon_picture_fuzzer "$(picture_seeds icon ico cur)" 4096
run metafile_picture_fuzzer "$(picture_seeds metafile wmf emf)" 4096
run jpeg_picture_fuzzer "$(picture_seeds jpeg jpg jpeg)" 4096
