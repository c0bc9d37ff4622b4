#!/bin/sh
# Runs every fuzz target of a fuzz build folder for a bounded time each (`make fuzz`).
# usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS [READER...]
# Each reader's corpus grows in BUILD_DIR/corpus/<reader> (seeded from fuzz/corpus and
# fuzz/make_seeds.py); a crash leaves its input in BUILD_DIR/artifacts/<reader>/ and makes
# the run fail once every target has had its turn. Each target's runs and rate are printed,
# and a table of them at the end.
#
# Seeds beyond fuzz/corpus/<reader>: the repository's example layouts for the layout target
# and its input scripts for the script target; fuzz/<reader>.dict, where there is one, is
# the target's dictionary (the layout's element and attribute names).
#
# Memory: a reader that lets a small input claim a lot of memory (a decompression bomb, a
# picture that declares more than it holds) must count as a crash, so the limits sit above
# the readers' own budgets and below what a blow-up past them takes: the RSS limit is well
# below libFuzzer's 2 GB (FUZZ_RSS_LIMIT_MB, 1024 by default, above the 64 MiB a picture
# may have and the 256 MiB of pictures a loader may keep), one allocation may take at most
# FUZZ_MALLOC_LIMIT_MB (512 by default: a 16384 x 16384 picture is 1 GiB), and
# AddressSanitizer keeps a smaller quarantine of freed memory than its 256 MB, which would
# otherwise take most of the RSS limit.
set -u
build=$1
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)
repository=$(dirname "$source_dir")
rss_limit=${FUZZ_RSS_LIMIT_MB:-1024}
malloc_limit=${FUZZ_MALLOC_LIMIT_MB:-512}
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
python3 "$source_dir/make_seeds.py" "$build/corpus"
mkdir -p "$build/corpus/layout" "$build/corpus/input_script"
cp "$repository"/assets/toolkit/layouts/*.xml "$repository"/assets/demo/classroom/layouts/*.xml "$build/corpus/layout/"
cp "$repository"/assets/toolkit/layouts/*.script "$build/corpus/input_script/"

if [ $# -gt 0 ]; then readers="$*"; else
    readers=$(cd "$build/fuzz" && ls fuzz_* | grep -v '\.' | sed 's/^fuzz_//')
fi

failed=""
table=""
for reader in $readers; do
    corpus="$build/corpus/$reader"
    artifacts="$build/artifacts/$reader"
    mkdir -p "$corpus" "$artifacts"
    [ -d "$source_dir/corpus/$reader" ] && cp "$source_dir/corpus/$reader"/* "$corpus"/
    echo "== fuzz_$reader: $seconds s"
    dictionary=""
    [ -f "$source_dir/$reader.dict" ] && dictionary="-dict=$source_dir/$reader.dict"
    if ! "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -timeout=25 -rss_limit_mb="$rss_limit" \
            -malloc_limit_mb="$malloc_limit" ${dictionary:+"$dictionary"} \
            -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$artifacts/log.txt" 2>&1; then
        failed="$failed $reader"
        grep -a -E "ERROR|SUMMARY|invariant|critical|Test unit written" "$artifacts/log.txt" | head -8
    fi
    runs=$(grep -a -E "^stat::number_of_executed_units" "$artifacts/log.txt" | awk '{print $2}')
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$artifacts/log.txt" | tail -1)
    [ -n "$took" ] && [ "$took" -gt 0 ] || took=$seconds
    runs=${runs:-0}
    line=$(printf "%-20s %12s runs in %4s s, %9s runs/s" "fuzz_$reader" "$runs" "$took" "$((runs / took))")
    echo "$line"
    table="$table$line\n"
done

echo "== runs per target"
printf "%b" "$table"

if [ -n "$failed" ]; then
    echo "fuzz: crashes in:$failed (inputs and logs in $build/artifacts/)"
    exit 1
fi
echo "fuzz: no crash in $seconds s per target"
