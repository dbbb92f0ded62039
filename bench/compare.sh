#!/usr/bin/env bash
# Times the analysis of one trajectory file with both scan engines and checks that they agree.
#
#   bench/compare.sh FILE [sonnambulo-batch options...]
#
# Runs `sonnambulo-batch --engine reference` and `--engine fast` alternately, RUNS times each
# (default 3), with --timings added, and reports the median wall time of the analysis (the
# "timing total-analysis" lines) of each engine and the median of the per-pair ratios. Every
# pair must write the same console report (apart from the "Tempo impiegato" line) and the same
# pictures; one more pair with --table (unless the options already have it) must also write the
# same tables. Exits 1 when anything differs.
#
# Environment: BATCH (the binary; default build/src/cli/sonnambulo-batch under the checkout),
# RUNS, WORK (scratch folder; default a new one under /tmp, removed at the end unless KEEP=1).
# Example, the grande200 sample (decompressed to /tmp, never into the checkout):
#   xz -dkc samples/grande200/grande200.txt.xz > /tmp/grande200.txt
#   bench/compare.sh /tmp/grande200.txt --network samples/grande200/grande200.ost

set -euo pipefail

if [[ $# -lt 1 || ! -f $1 ]]; then
    sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
FILE=$(realpath "$1")
shift
RADICE=$(cd "$(dirname "$0")/.." && pwd)
BATCH=${BATCH:-$RADICE/build/src/cli/sonnambulo-batch}
RUNS=${RUNS:-3}
WORK=${WORK:-$(mktemp -d /tmp/sonnambulo-compare.XXXXXX)}
[[ -x $BATCH ]] || { echo "compare.sh: no batch binary at $BATCH (set BATCH)" >&2; exit 2; }
mkdir -p "$WORK"
[[ ${KEEP:-0} == 1 ]] || trap 'rm -rf "$WORK"' EXIT

mediana() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

esegui() { # engine label [extra options] -> prints the analysis seconds
    local motore=$1 n=$2 dir="$WORK/$1.$2"
    shift 2
    rm -rf "$dir" && mkdir -p "$dir/out"
    "$BATCH" --engine "$motore" --timings "$@" --out "$dir/out" "$FILE" "${OPZIONI[@]}" \
        > "$dir/report.txt" 2> "$dir/stderr.txt" || { echo "compare.sh: $motore run $n failed:" >&2; cat "$dir/stderr.txt" >&2; exit 1; }
    tr '\r' '\n' < "$dir/stderr.txt" | awk '$1 == "timing" && $2 == "total-analysis" { print $3 }'
}

uguali() { # run -> 0 when both engines wrote the same outputs
    local a="$WORK/reference.$1" b="$WORK/fast.$1" esito=0 f rel
    diff -q <(grep -v '^Tempo impiegato' "$a/report.txt") <(grep -v '^Tempo impiegato' "$b/report.txt") > /dev/null ||
        { echo "run $1: the console reports differ" >&2; esito=1; }
    while IFS= read -r -d '' f; do
        rel=${f#"$a/out/"}
        if [[ $rel == *"Valori medi"* ]]; then
            diff -q <(grep -av '^Tempo impiegato' "$f") <(grep -av '^Tempo impiegato' "$b/out/$rel") > /dev/null
        else
            cmp -s "$f" "$b/out/$rel"
        fi || { echo "run $1: $rel differs" >&2; esito=1; }
    done < <(find "$a/out" -type f -print0)
    [[ $(find "$a/out" -type f | wc -l) == $(find "$b/out" -type f | wc -l) ]] || { echo "run $1: different files written" >&2; esito=1; }
    return $esito
}

OPZIONI=("$@")
RIF=() VEL=() RAP=()
DIVERSI=0
for ((n = 1; n <= RUNS; ++n)); do
    r=$(esegui reference "$n")
    f=$(esegui fast "$n")
    RIF+=("$r") VEL+=("$f")
    RAP+=("$(awk -v r="$r" -v f="$f" 'BEGIN { printf "%.6g", (f > 0 ? r / f : 0) }')")
    uguali "$n" || DIVERSI=1
    printf 'run %d: reference %s s, fast %s s, ratio %s\n' "$n" "$r" "$f" "${RAP[-1]}"
done
printf 'median analysis: reference %s s, fast %s s; median ratio %s (%d runs each, %s)\n' \
    "$(printf '%s\n' "${RIF[@]}" | mediana)" "$(printf '%s\n' "${VEL[@]}" | mediana)" \
    "$(printf '%s\n' "${RAP[@]}" | mediana)" "$RUNS" "$(basename "$FILE")"
if [[ " ${OPZIONI[*]} " != *" --table "* ]]; then
    r=$(esegui reference tabella --table)
    f=$(esegui fast tabella --table)
    uguali tabella || DIVERSI=1
    printf 'with --table: reference %s s, fast %s s\n' "$r" "$f"
fi
if [[ $DIVERSI == 1 ]]; then
    echo "outputs: DIFFERENT"
    exit 1
fi
echo "outputs: identical (reports without the elapsed time, tables, pictures)"
