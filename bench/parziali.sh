#!/usr/bin/env bash
# Measures the partial results and their merge, and --jobs against one dataset at a time.
#
#   bench/parziali.sh [BIG.txt [BIG.ost]]
#
#  1. size of the partial result of BIG (default /tmp/grande200.txt, decompressed from the sample;
#     network: the sample's grande200.ost) against the file itself, without --table;
#  2. merge of COPIES (default 100) partials of that size (copies of it under dataset names of
#     their own, written by build/bench/copia_parziali);
#  3. the combined run of the sample folder (samples/cartella) and of a folder of SMALL (default
#     24) small generated files, sequential and with --jobs 2, RUNS times each (default 3), and
#     the check that both write the same files.
# Every timing is wall, user and system seconds and the peak memory (GNU time). Scratch under
# WORK (default a new folder under /tmp, removed at the end unless KEEP=1).

set -euo pipefail
RADICE=$(cd "$(dirname "$0")/.." && pwd)
BATCH=${BATCH:-$RADICE/build/src/cli/sonnambulo-batch}
COPIA=${COPIA:-$RADICE/build/bench/copia_parziali}
BIG=${1:-/tmp/grande200.txt}
CAMPIONE=$RADICE/samples/grande200
[[ -d $CAMPIONE ]] || CAMPIONE=/work/shared/samples/grande200
RETE=${2:-$CAMPIONE/grande200.ost}
COPIES=${COPIES:-100}
SMALL=${SMALL:-24}
RUNS=${RUNS:-3}
WORK=${WORK:-$(mktemp -d /tmp/sonnambulo-parziali.XXXXXX)}
[[ ${KEEP:-0} == 1 ]] || trap 'rm -rf "$WORK"' EXIT

# misura NAME COMMAND...: one line "NAME wall W user U sys S maxrss KB".
misura() {
    local nome=$1
    shift
    /usr/bin/time -f "$nome wall %e user %U sys %S maxrss %MKB" -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/err.txt" ||
        { cat "$WORK/err.txt" >&2; exit 1; }
    cat "$WORK/time.txt"
}

# uguali A B: the two output folders hold the same files (the elapsed-time line apart).
uguali() {
    diff -r <(cd "$1" && find . -type f | sort) <(cd "$2" && find . -type f | sort) >/dev/null || return 1
    local f
    while read -r f; do
        cmp -s <(sed 's/^Tempo impiegato.*//' "$1/$f") <(sed 's/^Tempo impiegato.*//' "$2/$f") || return 1
    done < <(cd "$1" && find . -type f)
}

echo "# machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

if [[ -f $BIG ]]; then
    misura "partial $(basename "$BIG")" "$BATCH" --network "$RETE" --partial "$WORK/big.part" "$BIG"
    ingresso=$(stat -c %s "$BIG")
    parziale=$(stat -c %s "$WORK/big.part")
    echo "partial size $parziale bytes, input $ingresso bytes, ratio $(echo "scale=4; $parziale / $ingresso" | bc)"
    "$COPIA" "$WORK/big.part" "$COPIES" "$WORK/copie"
    misura "merge $COPIES partials" "$BATCH" merge --out "$WORK/unione" --expect "$COPIES" "$WORK"/copie/*.part
    rm -rf "$WORK/copie" "$WORK/unione"
fi

mkdir -p "$WORK/piccoli"
for k in $(seq 1 "$SMALL"); do
    python3 "$RADICE/bench/genera_traffico.py" "$WORK/piccoli/p$(printf %03d "$k").txt" --instants 201 --roads 2 \
        --lanes 1 --side 300 --seed "$k" >/dev/null
done
for cartella in "$RADICE/samples/cartella" "$WORK/piccoli"; do
    for r in $(seq 1 "$RUNS"); do
        misura "sequential $(basename "$cartella") run $r" "$BATCH" --out "$WORK/seq" "$cartella"
        misura "jobs2 $(basename "$cartella") run $r" "$BATCH" --jobs 2 --out "$WORK/jobs" "$cartella"
    done
    uguali "$WORK/seq" "$WORK/jobs" && echo "same files: $(basename "$cartella")" ||
        { echo "DIFFERENT files: $(basename "$cartella")"; exit 1; }
    rm -rf "$WORK/seq" "$WORK/jobs"
done
