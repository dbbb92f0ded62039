#!/usr/bin/env bash
# End-to-end timing of the batch command on a long simulation: nine copies of the grande200
# sample one after the other, as one simulation nine times as long (~850 MB).
#
#   bench/grande9.sh [RUNS]
#
# Builds the file once (GRANDE9, default /tmp/grande9.txt; never into the checkout): copy k
# (0..8) has its times moved on by k times one copy's duration (its last time plus one time
# step) and its vehicle identifiers by k times the largest identifier, so that each vehicle of
# a copy is a new vehicle of the long simulation, never one that jumps back to where a
# vehicle of the previous copy started. Then runs `sonnambulo-batch` on it with its network,
# plain and with --areas --frequencies, RUNS times each (default 1), under /usr/bin/time -v,
# and prints one line per run: wall, user and system CPU (s), CPU share, peak resident memory
# (MB) and the load / analysis / write phases (the --timings lines, s).
#
# Environment: BATCH (the binary; default build/src/cli/sonnambulo-batch under the checkout),
# GRANDE200 (the decompressed sample; default /tmp/grande200.txt, made from the sample's .xz
# when missing), GRANDE9, NETWORK (default the sample's .ost), WORK (scratch folder).

set -euo pipefail

RADICE=$(cd "$(dirname "$0")/.." && pwd)
BATCH=${BATCH:-$RADICE/build/src/cli/sonnambulo-batch}
CAMPIONE=$RADICE/samples/grande200
[[ -d $CAMPIONE ]] || CAMPIONE=/work/shared/samples/grande200
GRANDE200=${GRANDE200:-/tmp/grande200.txt}
GRANDE9=${GRANDE9:-/tmp/grande9.txt}
NETWORK=${NETWORK:-$CAMPIONE/grande200.ost}
RUNS=${1:-${RUNS:-1}}
WORK=${WORK:-$(mktemp -d /tmp/sonnambulo-grande9.XXXXXX)}
[[ -x $BATCH ]] || { echo "grande9.sh: no batch binary at $BATCH (set BATCH)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "grande9.sh: /usr/bin/time is needed (package time)" >&2; exit 2; }
trap 'rm -rf "$WORK"' EXIT

if [[ ! -f $GRANDE200 ]]; then
    echo "grande9.sh: decompressing the sample to $GRANDE200" >&2
    xz -dkc "$CAMPIONE/grande200.txt.xz" > "$GRANDE200.tmp" && mv "$GRANDE200.tmp" "$GRANDE200"
fi

if [[ ! -f $GRANDE9 || $GRANDE9 -ot $GRANDE200 ]]; then
    echo "grande9.sh: building $GRANDE9" >&2
    # One copy's duration: its last time plus one time step; the largest identifier.
    read -r DURATA MASSIMO < <(LC_ALL=C awk -F'\t' 'FNR > 3 {
            t = $1; sub(",", ".", t); t += 0
            if (n++ && t != prec) passo = t - prec
            prec = t
            if ($2 + 0 > massimo) massimo = $2 + 0
        } END { printf "%.15g %d\n", prec + passo, massimo }' "$GRANDE200")
    for ((k = 0; k < 9; ++k)); do
        # Times are written with a decimal comma, the shifted ones with 15 significant digits.
        LC_ALL=C awk -F'\t' -v OFS='\t' -v k="$k" -v durata="$DURATA" -v massimo="$MASSIMO" '
            FNR <= 3 { if (k == 0) print; next }
            k == 0 { print; next }
            {
                t = $1; sub(",", ".", t)
                s = sprintf("%.15g", t + k * durata); sub("\\.", ",", s)
                $1 = s
                $2 = $2 + k * massimo
                print
            }' "$GRANDE200"
    done > "$GRANDE9.tmp"
    mv "$GRANDE9.tmp" "$GRANDE9"
fi

printf '%-26s %7s %7s %7s %5s %8s %6s %8s %6s\n' run wall user sys cpu peakMB load analysis write
for ((n = 1; n <= RUNS; ++n)); do
    for variante in plain areas-frequencies; do
        opzioni=()
        [[ $variante == plain ]] || opzioni=(--areas --frequencies)
        rm -rf "$WORK/out" && mkdir -p "$WORK/out"
        /usr/bin/time -v -o "$WORK/time.txt" "$BATCH" --timings "${opzioni[@]}" --network "$NETWORK" \
            --out "$WORK/out" "$GRANDE9" > "$WORK/report.txt" 2> "$WORK/stderr.txt" ||
            { echo "grande9.sh: the run failed:" >&2; tail -5 "$WORK/stderr.txt" >&2; cat "$WORK/time.txt" >&2; exit 1; }
        fase() { tr '\r' '\n' < "$WORK/stderr.txt" | awk -v f="$1" '$1 == "timing" && $2 == f { s += $3 } END { printf "%.2f", s }'; }
        awk -v nome="$variante#$n" -v load="$(fase load)" -v analysis="$(fase analysis)" -v write="$(fase write)" '
            /Elapsed \(wall clock\)/ { n = split($NF, p, ":"); w = 0; for (i = 1; i <= n; ++i) w = w * 60 + p[i] }
            /User time/ { u = $NF } /System time/ { s = $NF } /Percent of CPU/ { c = $NF }
            /Maximum resident set size/ { m = $NF / 1024 }
            END { printf "%-26s %7.2f %7.2f %7.2f %5s %8.1f %6s %8s %6s\n", nome, w, u, s, c, m, load, analysis, write }' \
            "$WORK/time.txt"
    done
done
