#!/usr/bin/env bash
# Runs a combined analysis of a folder on a Slurm cluster: one array task per trajectory file writes
# that dataset's partial results, and a merge job, started when every task has succeeded, writes into
# OUT what `sonnambulo-batch [settings] --out OUT FOLDER` writes on one machine.
#
#   scripts/slurm/run-combined.sh [--wait] [--work DIR] [--keep] [batch settings...] FOLDER OUT
#
# The folders must be on a file system that every node of the cluster sees, under the same paths,
# and so must the batch command: SONNAMBULO_BATCH names it (default: the build's, else the one on
# PATH). Relative paths among the settings are taken from the folder this script is started in,
# where Slurm starts the jobs too.
#
# sbatch's own options come only from Slurm's input environment variables (SBATCH_PARTITION,
# SBATCH_ACCOUNT, SBATCH_TIMELIMIT, SBATCH_MEM_PER_CPU, ...); this script gives only the array, the
# dependency, the job names (unless SBATCH_JOB_NAME is set) and the logs (SBATCH_ARRAY_INX,
# SBATCH_WAIT, SBATCH_OUTPUT and SBATCH_ERROR are ignored).
#
# The partial results, the list of files, the tasks' exit statuses and the logs go into a run folder
# made under OUT/.partials (or under --work DIR): after a successful merge it is removed (unless
# --keep), so that OUT holds exactly the combined run's files; after a failure it stays, for its logs.
#
# --wait returns when the merge job has ended, with its exit status; when a task has failed (then
# Slurm cancels the merge job), it waits for the other tasks, names each failed task, its file and
# its log, and exits with 1.
# Without --wait it prints the jobs' ids and returns at once.
set -euo pipefail

HERE="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")" >/dev/null && pwd)"
ROOT="$(cd -- "$HERE/../.." >/dev/null && pwd)"
JOB_SCRIPT="$HERE/job.sh"

usage() {
    cat <<'EOF'
usage: run-combined.sh [--wait] [--work DIR] [--keep] [batch settings...] FOLDER OUT
Submits a combined analysis of FOLDER's trajectory files to Slurm: one array task per file, then a
merge job that writes into OUT what "sonnambulo-batch [settings] --out OUT FOLDER" writes.
  --wait      return when the merge job has ended, with its exit status
  --work DIR  make the run folder (partial results, logs) under DIR instead of OUT/.partials;
              it must be on the shared file system
  --keep      keep the run folder after a successful merge
Batch settings are those of sonnambulo-batch (--network, --table, --areas, --grid, --format, ...),
given to every task and to the merge. SONNAMBULO_BATCH names the batch command; sbatch options come
from Slurm's SBATCH_* environment variables.
EOF
}

fail() {
    echo "run-combined.sh: $*" >&2
    exit 1
}

# The options of the batch command that take a value (the value is skipped when looking for the
# format options).
VALUE_OPTIONS=" --distraction-time --scale --grid --min-energy --angle --round-frequencies --network --engine"
VALUE_OPTIONS+=" --format --export-ssam --vtypes --sumo-net --sumo-poly --obstacle-types --export-sumo "

# The name of the first element of an XML file (compressed or not), empty when it has none near its
# start: a file whose root is <fcd-export> holds SUMO trajectories.
xml_root() {
    local text previous
    if [[ $1 == *.gz ]]; then
        text=$({ gzip -dc -- "$1" 2>/dev/null || true; } | head -c 262144 | tr -d '\0')
    else
        text=$(head -c 262144 -- "$1" 2>/dev/null | tr -d '\0')
    fi
    while :; do
        text=${text#"${text%%<*}"}
        previous=$text
        case $text in
        '<?'*) text=${text#*'?>'} ;;
        '<!--'*) text=${text#*'-->'} ;;
        '<!'*) text=${text#*'>'} ;;
        '<'[A-Za-z_:]*)
            text=${text#<}
            printf '%s' "${text%%[[:space:]/>]*}"
            return 0
            ;;
        *) return 0 ;;
        esac
        [ "$text" != "$previous" ] || return 0
    done
}

# The entries of folder $1 matching one of the patterns $2... (as the file system spells them,
# hidden ones too), NUL-terminated and sorted byte by byte, as the batch command sorts them.
entries() {
    local folder=$1 pattern
    shift
    local names=()
    # Called in a subshell (a process substitution): the options stay there.
    unset GLOBIGNORE
    export LC_ALL=C
    shopt -s nullglob dotglob
    shopt -u nocaseglob
    for pattern in "$@"; do
        # shellcheck disable=SC2206 # the pattern is meant to expand, the folder is not
        names+=("$folder"/$pattern)
    done
    [ "${#names[@]}" -gt 0 ] || return 0
    printf '%s\0' "${names[@]}" | sort -z
}

# The trajectory files of FOLDER for the settings given, as the batch command chooses them: the
# format from --format, else the simulator's with --fcd or when the folder holds only its
# trajectories, else the trajectory text files; then the regular files of that format's patterns.
list_files() {
    local folder=$1 format="" fcd=0 i a
    for ((i = 0; i < ${#SETTINGS[@]}; i++)); do
        a=${SETTINGS[i]}
        case $a in
        --format) format=${SETTINGS[i + 1]:-} ;;
        --format=*) format=${a#--format=} ;;
        --fcd) fcd=1 ;;
        esac
        [[ $VALUE_OPTIONS != *" $a "* ]] || i=$((i + 1))
    done
    local kind
    if [ -n "$format" ]; then
        kind=$format
    elif [ "$fcd" = 1 ]; then
        kind=sumo
    else
        kind=corvina
        local e has_text=0 has_fcd=0
        while IFS= read -r -d '' e; do has_text=1; done < <(entries "$folder" '*.txt' '*.csv')
        if [ "$has_text" = 0 ]; then
            while IFS= read -r -d '' e; do
                [ "$(xml_root "$e")" = fcd-export ] && has_fcd=1
            done < <(entries "$folder" '*.xml' '*.xml.gz')
            [ "$has_fcd" = 1 ] && kind=sumo
        fi
    fi
    local patterns
    case $kind in
    corvina) patterns=('*.txt') ;;
    ssam) patterns=('*.csv') ;;
    sumo) patterns=('*.xml' '*.xml.gz') ;;
    *) fail "--format must be ssam or corvina" ;;
    esac
    FILES=()
    while IFS= read -r -d '' e; do
        [ -f "$e" ] || continue
        [ "$kind" != sumo ] || [ "$(xml_root "$e")" = fcd-export ] || continue
        FILES+=("$e")
    done < <(entries "$folder" "${patterns[@]}")
    if [ "${#FILES[@]}" -eq 0 ]; then
        case $kind in
        sumo) fail "$folder: the folder holds no SUMO trajectory file" ;;
        *) fail "$folder: the folder holds no ${patterns[0]#\*} trajectory file" ;;
        esac
    fi
}

# "STATE EXIT" of a job that has one line in scontrol (or, once forgotten there, in sacct), EXIT
# being the exit status (128 + the signal when killed by one); "PENDING-NEVER" for a job whose
# dependency can no longer be satisfied. Empty when Slurm does not know the job.
job_state() {
    local line state="" code="" reason=""
    if line=$(scontrol show job -o "$1" 2>/dev/null) && [ -n "$line" ]; then
        line=${line%%$'\n'*}
        [[ $line =~ (^|\ )JobState=([^ ]+) ]] && state=${BASH_REMATCH[2]}
        [[ $line =~ (^|\ )ExitCode=([^ ]+) ]] && code=${BASH_REMATCH[2]}
        [[ $line =~ (^|\ )Reason=([^ ]+) ]] && reason=${BASH_REMATCH[2]}
    elif line=$(sacct -n -P -X -j "$1" -o State,ExitCode 2>/dev/null) && [ -n "$line" ]; then
        line=${line%%$'\n'*}
        state=${line%%|*}
        state=${state%% *}
        code=${line#*|}
    fi
    [ -n "$state" ] || return 0
    [ "$state" = PENDING ] && [ "$reason" = DependencyNeverSatisfied ] && state=PENDING-NEVER
    local status=${code%%:*} signal=${code#*:}
    [[ $status =~ ^[0-9]+$ ]] || status=1
    [[ $signal =~ ^[0-9]+$ ]] || signal=0
    [ "$signal" -eq 0 ] || status=$((128 + signal))
    echo "$state $status"
}

# Names each task that did not write a successful status: its index, its file, its state in Slurm
# and the end of its log.
report_failed_tasks() {
    local run=$1 array=$2 i status state names=() slurm_states=()
    mapfile -d '' -t names < "$run/files"
    # The array's tasks as Slurm knows them: "index state" lines.
    local line
    while IFS= read -r line; do
        local task="" st=""
        [[ $line =~ (^|\ )ArrayTaskId=([0-9]+) ]] && task=${BASH_REMATCH[2]}
        [[ $line =~ (^|\ )JobState=([^ ]+) ]] && st=${BASH_REMATCH[2]}
        [ -n "$task" ] && slurm_states[task]=$st
    done < <(scontrol show job -o "$array" 2>/dev/null || true)
    local failed=0
    for ((i = 0; i < ${#names[@]}; i++)); do
        status=""
        [ -f "$run/status/$i" ] && status=$(<"$run/status/$i")
        [ "$status" = 0 ] && continue
        failed=$((failed + 1))
        state=${slurm_states[i]:-}
        if [ -n "$status" ]; then
            echo "run-combined.sh: task $i failed (exit status $status${state:+, $state}): ${names[i]}" >&2
        else
            echo "run-combined.sh: task $i did not finish${state:+ ($state)}: ${names[i]}" >&2
        fi
        if [ -f "$run/logs/task-$i.log" ]; then
            echo "  log $run/logs/task-$i.log ends:" >&2
            tail -n 5 -- "$run/logs/task-$i.log" | sed 's/^/    /' >&2
        fi
    done
    return "$((failed > 0 ? 0 : 1))"
}

WAIT=0 KEEP=0 WORK=""
while [ $# -gt 0 ]; do
    case $1 in
    --wait) WAIT=1 ;;
    --keep) KEEP=1 ;;
    --work)
        [ $# -ge 2 ] || fail "--work needs a folder"
        WORK=$2
        shift
        ;;
    --work=*) WORK=${1#--work=} ;;
    -h | --help)
        usage
        exit 0
        ;;
    *) break ;;
    esac
    shift
done
[ $# -ge 2 ] || {
    usage >&2
    exit 2
}
SETTINGS=("${@:1:$#-2}")
FOLDER=${*: -2:1}
OUT=${*: -1}
for a in "${SETTINGS[@]}"; do
    case $a in
    --out | --out=* | --individually | --partial | --partial=* | --jobs | --jobs=* | --export-ssam | \
        --export-ssam=* | --export-sumo | --export-sumo=* | --expect | --expect=*)
        echo "run-combined.sh: $a is not a setting of a combined run on the cluster" >&2
        exit 2
        ;;
    esac
done

[ -d "$FOLDER" ] || fail "$FOLDER: no such folder"
FOLDER=$(realpath -- "$FOLDER")
OUT=$(realpath -m -- "$OUT")

BATCH=${SONNAMBULO_BATCH:-}
if [ -z "$BATCH" ]; then
    if [ -x "$ROOT/build/src/cli/sonnambulo-batch" ]; then
        BATCH=$ROOT/build/src/cli/sonnambulo-batch
    else
        BATCH=$(command -v sonnambulo-batch) || fail "no batch command: build it or set SONNAMBULO_BATCH"
    fi
fi
[ -x "$BATCH" ] || BATCH=$(command -v -- "$BATCH") || fail "$BATCH: no such command"
BATCH=$(realpath -- "$BATCH")
command -v sbatch >/dev/null || fail "sbatch not found: this machine is no Slurm client"

list_files "$FOLDER"
COUNT=${#FILES[@]}

# The run folder: everything a job needs is in files there, so that no job builds a command from
# a text (and SBATCH_EXPORT=NONE changes nothing).
BASE_DEFAULT=0
if [ -z "$WORK" ]; then
    WORK=$OUT/.partials
    BASE_DEFAULT=1
fi
WORK=$(realpath -m -- "$WORK")
# sbatch takes a log's path with a backslash literally, "%a" included: the tasks would share one log.
[[ $WORK != *\\* ]] || fail "$WORK: sbatch cannot name the logs of a folder with a backslash in its path"
mkdir -p -- "$WORK"
RUN=$(mktemp -d -- "$WORK/run-XXXXXX")
mkdir -- "$RUN/parts" "$RUN/status" "$RUN/logs"
printf '%s\0' "${FILES[@]}" > "$RUN/files"
: > "$RUN/settings"
[ "${#SETTINGS[@]}" -eq 0 ] || printf '%s\0' "${SETTINGS[@]}" > "$RUN/settings"
printf '%s\0' "$BATCH" > "$RUN/batch"
printf '%s\0' "$OUT" > "$RUN/out"
printf '%s\0' "$KEEP" "$BASE_DEFAULT" > "$RUN/cleanup"

# The array, the logs and the waiting are this script's: those of the environment would change
# what the jobs are.
unset SBATCH_ARRAY_INX SBATCH_WAIT SBATCH_ERROR SBATCH_OUTPUT
# sbatch reads "%" in a log's path as a pattern; "%%" is the character itself.
LOGS=${RUN//%/%%}/logs
name_task=() name_merge=()
if [ -z "${SBATCH_JOB_NAME:-}" ]; then
    name_task=(--job-name=sonnambulo-partial)
    name_merge=(--job-name=sonnambulo-merge)
fi
ARRAY_ID=$(sbatch --parsable --array="0-$((COUNT - 1))" "${name_task[@]}" --output="$LOGS/task-%a.log" \
    -- "$JOB_SCRIPT" task "$RUN") || fail "sbatch refused the array (run folder $RUN)"
ARRAY_ID=${ARRAY_ID%%;*}
MERGE_ID=$(sbatch --parsable --dependency="afterok:$ARRAY_ID" --kill-on-invalid-dep=yes "${name_merge[@]}" \
    --output="$LOGS/merge.log" -- "$JOB_SCRIPT" merge "$RUN") || {
    scancel -- "$ARRAY_ID" || true
    fail "sbatch refused the merge job; the array $ARRAY_ID is cancelled (run folder $RUN)"
}
MERGE_ID=${MERGE_ID%%;*}
printf '%s\n' "$ARRAY_ID" > "$RUN/array-id"
echo "run-combined.sh: $COUNT files; array job $ARRAY_ID, merge job $MERGE_ID; run folder $RUN" >&2

[ "$WAIT" = 1 ] || exit 0

trap 'echo "run-combined.sh: no longer waiting; the jobs go on (squeue -j $ARRAY_ID,$MERGE_ID)" >&2; exit 130' INT TERM
pause=1 unknown=0 waited=$SECONDS
while :; do
    read -r state status < <(job_state "$MERGE_ID"; echo) || true
    case $state in
    "")
        # Not known (yet, or any more): give the controller a few chances.
        unknown=$((unknown + 1))
        [ "$unknown" -lt 10 ] || fail "Slurm does not know the merge job $MERGE_ID any more (run folder $RUN)"
        ;;
    PENDING-NEVER)
        scancel -- "$MERGE_ID" || true
        state=CANCELLED
        break
        ;;
    PENDING | RUNNING | CONFIGURING | COMPLETING | SUSPENDED | REQUEUED | REQUEUE_FED | REQUEUE_HOLD | \
        RESIZING | SIGNALING | STAGE_OUT | STOPPED | SPECIAL_EXIT | RESV_DEL_HOLD) unknown=0 ;;
    *) break ;;
    esac
    # Every second for a short run, then every 5 s, which a busy controller bears.
    sleep "$pause"
    [ $((SECONDS - waited)) -lt 30 ] || pause=5
done

if [ "$state" = COMPLETED ] && [ "$status" = 0 ]; then
    echo "run-combined.sh: merge job $MERGE_ID completed; the results are in $OUT" >&2
    exit 0
fi
if [ "$state" = CANCELLED ]; then
    # A task has failed, and the others may still run: every failure is named once they have ended.
    while [ -n "$(squeue -h -j "$ARRAY_ID" -o %i 2>/dev/null)" ]; do
        sleep "$pause"
    done
fi
if [ "$state" = CANCELLED ] && report_failed_tasks "$RUN" "$ARRAY_ID"; then
    echo "run-combined.sh: the merge job $MERGE_ID did not run; partials and logs are in $RUN" >&2
    exit 1
fi
echo "run-combined.sh: merge job $MERGE_ID ended $state with exit status $status; log $RUN/logs/merge.log:" >&2
[ -f "$RUN/logs/merge.log" ] && tail -n 20 -- "$RUN/logs/merge.log" | sed 's/^/    /' >&2
[ "$status" -ne 0 ] || status=1
exit "$status"
