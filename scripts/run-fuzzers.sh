#!/bin/sh
# Runs each fuzz target for the given number of seconds on a corpus of its own, and prints
# libFuzzer's closing figures: executions, coverage (cov, ft), peak memory, any finding, and
# the corpus with its largest input. A third argument, "storage" or "pictures", runs only
# those targets; a target's name runs only that one.
#
# Every target takes inputs as long as the structures its readers handle, mutated at any length
# from the start rather than grown a little at a time, and any input slower than 2 s is a
# finding, as a path quadratic in the input's size would be.
set -eu
build=$1
seconds=$2
only=${3:-all}
top=$(cd "$(dirname "$0")/.." && pwd)
# The font libraries' one-time allocations, which live until the process ends.
export LSAN_OPTIONS="suppressions=$top/tests/support/lsan.supp"

storage_targets="xml_packet_fuzzer binary_packet_fuzzer xml_structure_fuzzer journal_reader_fuzzer csv_reader_fuzzer"
# Whether the targets of a group (its name, then its targets' names) are to run.
wanted() {
  [ "$only" = all ] || [ "$only" = "$1" ] || case " $2 " in *" $only "*) true ;; *) false ;; esac
}

# run TARGET MAX_LEN RSS_MB [libFuzzer options and seed folders...]
run() {
  target=$1
  max_len=$2
  rss=$3
  shift 3
  case "$only" in all | storage | pictures | "$target") ;; *) return 0 ;; esac
  corpus="$build/corpus/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$build/logs" "$build/artifacts"
  echo "== $target: $seconds s, inputs up to $max_len bytes"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=2 -max_len="$max_len" -len_control=0 \
    -rss_limit_mb="$rss" -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$corpus" "$@" >"$log" 2>&1 || true
  grep -E "^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY|Test unit written" "$log" || true
  largest=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -n 1)
  echo "corpus: $(find "$corpus" -type f | wc -l) inputs, the largest ${largest:-0} bytes"
}

if wanted storage "$storage_targets"; then
  # Storage: inputs up to 256 KB, so that wide structures and memos of many kilobytes are within
  # reach; seeds of unusual shapes and damaged journals written afresh; the dialect's tokens as
  # a dictionary.
  seeds="$build/seeds/storage"
  mkdir -p "$seeds/xml" "$seeds/binary" "$seeds/structure" "$seeds/journal"
  "$build/fuzz/make_storage_seeds" "$seeds/xml" "$seeds/binary" "$seeds/structure" \
    "$seeds/journal"
  run xml_packet_fuzzer 262144 2048 -dict="$top/fuzz/xml_packet.dict" \
    "$top/fuzz/seeds/xml" "$seeds/xml"
  run binary_packet_fuzzer 262144 2048 -dict="$top/fuzz/binary_packet.dict" \
    "$top/fuzz/seeds/binary" "$seeds/binary"
  run xml_structure_fuzzer 65536 2048 "$seeds/structure"
  run journal_reader_fuzzer 262144 2048 "$top/fuzz/seeds/journal" "$seeds/journal"
  # The CSV reader: inputs up to 1 MB, so that long lines, long values and many rows are within
  # reach.
  run csv_reader_fuzzer 1048576 2048 "$top/fuzz/seeds/csv"
fi
wanted storage "$storage_targets" && [ "$only" != all ] && exit 0

# Pictures: inputs up to 1 MB (large pixel arrays, thousands of records); seeded with generated
# files of every shape and the picture corpus's files of their extensions (letter case ignored).
# A picture may take up to the 1 GiB pixel cap, and given-back mappings stay resident a while.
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
run bitmap_picture_fuzzer 1048576 4096 "$(picture_seeds bitmap bmp)"
run icon_picture_fuzzer 1048576 4096 "$(picture_seeds icon ico cur)"
run metafile_picture_fuzzer 1048576 4096 "$(picture_seeds metafile wmf emf)"
run jpeg_picture_fuzzer 1048576 4096 "$(picture_seeds jpeg jpg jpeg)"
# HEIF: files made by libheif's encoder and damaged copies of them.
run heif_picture_fuzzer 1048576 4096 "$(picture_seeds heif heic heif)"
# The Exif reader: its structures are small, but a JPEG file's segments before them are not.
run exif_reader_fuzzer 1048576 2048 "$(picture_seeds exif jpg jpeg)"
