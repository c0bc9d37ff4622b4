#!/bin/sh
# Runs every fuzz target of a fuzz build folder for a bounded time each (`make fuzz`).
# usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS [READER...]
# Each reader's corpus grows in BUILD_DIR/corpus/<reader> (seeded from fuzz/corpus and
# fuzz/make_seeds.py); a crash leaves its input in BUILD_DIR/artifacts/<reader>/ and makes
# the run fail once every target has had its turn.
set -u
build=$1
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)
python3 "$source_dir/make_seeds.py" "$build/corpus"

if [ $# -gt 0 ]; then readers="$*"; else
    readers=$(cd "$build/fuzz" && ls fuzz_* | grep -v '\.' | sed 's/^fuzz_//')
fi

failed=""
for reader in $readers; do
    corpus="$build/corpus/$reader"
    artifacts="$build/artifacts/$reader"
    mkdir -p "$corpus" "$artifacts"
    [ -d "$source_dir/corpus/$reader" ] && cp "$source_dir/corpus/$reader"/* "$corpus"/
    echo "== fuzz_$reader: $seconds s"
    if ! "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
            -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$artifacts/log.txt" 2>&1; then
        failed="$failed $reader"
        grep -a -E "ERROR|SUMMARY|invariant|critical|Test unit written" "$artifacts/log.txt" | head -8
    fi
    grep -a -E "^stat::number_of_executed_units" "$artifacts/log.txt"
done

if [ -n "$failed" ]; then
    echo "fuzz: crashes in:$failed (inputs and logs in $build/artifacts/)"
    exit 1
fi
echo "fuzz: no crash in $seconds s per target"
