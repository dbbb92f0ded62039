#!/usr/bin/env bash
# The jobs of run-combined.sh (Slurm runs a copy of this script, so it reads everything from the
# run folder given, never from beside itself):
#   job.sh task RUN    array task SLURM_ARRAY_TASK_ID: the partial results of the file of that index
#   job.sh merge RUN   the merge of every task's partial results into the output folder
# The run folder holds, NUL-separated: files (the trajectory files, in the order of the tasks),
# settings (the batch settings), batch (the batch command), out (the output folder), cleanup
# (keep the run folder, it is under OUT/.partials); and parts/, status/ (each task's exit status), logs/.
set -uo pipefail

mode=${1:-}
run=${2:-}
if [ -z "$run" ] || [ ! -d "$run" ]; then
    echo "job.sh: no run folder given (${run:-none})" >&2
    exit 2
fi
mapfile -d '' -t files < "$run/files"
mapfile -d '' -t settings < "$run/settings"
mapfile -d '' -t batch < "$run/batch"
mapfile -d '' -t out < "$run/out"
mapfile -d '' -t cleanup < "$run/cleanup"

case $mode in
task)
    i=${SLURM_ARRAY_TASK_ID:-}
    if ! [[ $i =~ ^[0-9]+$ ]] || [ "$i" -ge "${#files[@]}" ]; then
        echo "job.sh: task index '${i}' outside 0..$((${#files[@]} - 1))" >&2
        exit 2
    fi
    file=${files[i]}
    echo "task $i on $(hostname): $file" >&2
    # The status is written when the batch command has ended: a partial without one is incomplete.
    "${batch[0]}" "${settings[@]}" --partial "$run/parts/$i.part" "$file"
    status=$?
    printf '%d\n' "$status" > "$run/status/$i"
    [ "$status" -eq 0 ] || echo "task $i failed (exit status $status): $file" >&2
    exit "$status"
    ;;
merge)
    # The merge runs only after every task has succeeded; a task whose partial is missing (its run
    # folder was touched since) is named all the same.
    parts=()
    failed=0
    for ((i = 0; i < ${#files[@]}; i++)); do
        status=$(cat -- "$run/status/$i" 2>/dev/null || echo none)
        if [ "$status" != 0 ] || [ ! -f "$run/parts/$i.part" ]; then
            echo "merge: task $i did not succeed (exit status $status): ${files[i]}" >&2
            failed=1
        fi
        parts+=("$run/parts/$i.part")
    done
    [ "$failed" -eq 0 ] || exit 1
    echo "merge on $(hostname): ${#parts[@]} partial results into ${out[0]}" >&2
    "${batch[0]}" merge "${settings[@]}" --out "${out[0]}" --expect "${#files[@]}" "${parts[@]}"
    status=$?
    if [ "$status" -ne 0 ]; then
        echo "merge failed (exit status $status); the partial results and logs stay in $run" >&2
        exit "$status"
    fi
    if [ "${cleanup[0]}" != 1 ]; then
        rm -rf -- "$run"
        # The default work folder, OUT/.partials, goes when no other run is left in it.
        [ "${cleanup[1]}" != 1 ] || rmdir -- "$(dirname -- "$run")" 2>/dev/null || true
    fi
    exit 0
    ;;
*)
    echo "job.sh: unknown mode '$mode' (task or merge)" >&2
    exit 2
    ;;
esac
