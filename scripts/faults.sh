#!/usr/bin/env bash
# Fault campaign for the registry store and the information file.
#
#   scripts/faults.sh [--duration SECONDS] [--kills N] [BIN]
#
# Runs rounds until SECONDS have passed or N writers have been killed, whichever comes first
# (--duration 20 when neither is given; only --kills runs until that many kills). BIN is the
# build's program folder (default build/bin), holding jantrel-reg and jantrel-host.
#
# Each round
#   1. kills `jantrel-reg set` with SIGKILL at a random moment, on a store of a few hundred keys;
#   2. kills a seek session of `jantrel-host` (several points, each of which stores the counter
#      MeasurePoint in part.ini) with SIGKILL at a random moment;
# and some rounds also
#   3. run ten writers at once on one store, half through a symbolic link and half through the
#      real path;
#   4. fill a small tmpfs (in a private mount namespace) after a first write, then run
#      `jantrel-reg set` and a session that stores the counter, each of which must report the
#      failure and keep the old file.
# After each round: every file parses, holds the old or the new value, keeps whatever was
# reported written, a new writer gets the lock at once, and the next write removes the
# temporary file of a writer that died. Every store still holds each seeded key and value as
# seeded and no key or value that the campaign did not write; a session sent the point numbers
# old+1, old+2, ... in order and stored a counter of at least the last one it sent; a session
# whose counter could not be stored sent no point above the counter left in the file and named
# the file in its message box.
#
# Prints the counts at the end and exits 1 when any check was violated, naming each.
set -euo pipefail

# The programs' texts and the numbers of this script must not depend on the caller's locale.
export LC_ALL=C
unset LANG LANGUAGE
export QT_QPA_PLATFORM=offscreen

usage() {
  echo "usage: $0 [--duration SECONDS] [--kills N] [BIN]" >&2
  exit 2
}

# Store paths and keys shared by the rounds.
readonly slot_count=40
readonly slot_key='HKEY_LOCAL_MACHINE\SOFTWARE\Hollerstam\Faults\Slot'
readonly writer_key='HKEY_LOCAL_MACHINE\SOFTWARE\Hollerstam\Faults\Writer'
readonly probe_key='HKEY_LOCAL_MACHINE\SOFTWARE\Hollerstam\Faults\Probe'
readonly writers=10
readonly points=6

# The files in FOLDER other than the target files and lock files named after them: what a
# writer left behind.
leftovers() {
  local folder=$1
  shift
  local entry name keep target
  for entry in "$folder"/* "$folder"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry##*/}
    keep=0
    for target in "$@"; do
      if [ "$name" = "$target" ] || [ "$name" = "$target.lock" ]; then keep=1; fi
    done
    [ $keep = 1 ] || echo "$name"
  done
}

# An operator script for a seek session of COUNT points.
write_seek_script() {
  local file=$1 count=$2 i
  {
    echo "start 0 0 0"
    for ((i = 1; i <= count; i++)); do
      echo "answer"
      echo "at $i $((i * 2)) $((i * 3)).5"
    done
    echo "answer r"
  } >"$file"
}

# Where the filling of the seeded store lives, and the keys the campaign writes beside it.
readonly fill_prefix="HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Fill\\"
readonly faults_prefix="HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Faults\\"

# Splits a .reg text (a seed or an export) into the seeded part, written to FILL as sorted
# "KEY<TAB>LINE" lines (a key's own line has an empty LINE), and the rest, of which every key or
# value the campaign does not write is printed as "KEY" or "KEY: LINE".
split_store() {
  local file=$1 fill=$2
  : >"$fill"
  FILL_PREFIX=$fill_prefix FAULTS_PREFIX=$faults_prefix awk -v out="$fill" '
    BEGIN {
      fill = ENVIRON["FILL_PREFIX"]; faults = ENVIRON["FAULTS_PREFIX"]
      # The keys above the written ones, which hold no values.
      parent = substr(fill, 1, length(fill) - 1)
      while (parent != "") {
        parents[parent] = 1
        if (!match(parent, /\\[^\\]*$/)) break
        parent = substr(parent, 1, RSTART - 1)
      }
      parents[substr(faults, 1, length(faults) - 1)] = 1
    }
    NR == 1 || $0 == "" { next }
    /^\[.*\]$/ {
      key = substr($0, 2, length($0) - 2)
      seeded = index(key, fill) == 1
      name = index(key, faults) == 1 ? substr(key, length(faults) + 1) : ""
      written = name ~ /^(Slot([0-9]|[1-3][0-9])|Probe|Writer[0-9])$/
      # A key the campaign does not write is told once, without its values.
      stray = !seeded && !written && !(key in parents)
      if (seeded) print key "\t" >out
      else if (stray) print key
      next
    }
    seeded { print key "\t" $0 >out; next }
    stray || (written && index($0, "\"Value\"=\"") == 1) { next }
    { print key ": " $0 }' "$file"
  sort -o "$fill" "$fill"
}

# Checks the export EXPORT of a store seeded from the seed whose split is SEED_FILL: prints
# "KIND TEXT" for each finding, nothing when the seeded part is as seeded and nothing else is
# there that the campaign did not write.
store_findings() {
  local export=$1 seed_fill=$2 strays changed
  strays=$(split_store "$export" "$export.fill" | head -3 | tr '\n' ' ')
  strays=${strays% }
  [ -z "$strays" ] || echo "stray-key the store holds what the campaign did not write: $strays"
  if ! cmp -s "$export.fill" "$seed_fill"; then
    changed=$(diff "$seed_fill" "$export.fill" | sed -n 's/^< /lost: /p; s/^> /new: /p' |
      head -3 | tr '\t\n' '  ')
    echo "seed-changed the seeded keys differ from the seed: $changed"
  fi
}

# The counter in part.ini; empty when the file or the value is missing or not an integer.
stored_counter() {
  awk -F= '
    /^\[/ { section = ($0 == "[LastSeqUsed]") ; next }
    section && $1 == "MeasurePoint" { value = substr($0, length($1) + 2); found = 1 }
    END { if (found && value ~ /^[0-9]+$/) print value }' "$1" 2>/dev/null || true
}

# The numbers N of the `SF _PNTN` instructions that a session's trace shows it sent, in order.
sent_points() {
  sed -n 's/^post SF _PNT//p' "$1"
}

# ---------------------------------------------------------------------------------------------
# Campaign 4 runs this part inside `unshare -rm`: its mounts are private to it and vanish with
# it. It reports "ready", "verified N", "done N" and "fail KIND TEXT" lines on standard output.
full_disk_inside() {
  local dir=$1 bin=$2 script=$3
  local mnt=$dir/mnt store ini status
  mkdir -p "$mnt"
  if ! mount -t tmpfs -o size=200k none "$mnt" 2>"$dir/mount.err"; then
    echo "fail full-disk-setup mount of a tmpfs refused: $(tr '\n' ' ' <"$dir/mount.err")"
    return
  fi
  echo ready
  store=$mnt/registry.reg
  ini=$mnt/part.ini
  export JANTREL_REGISTRY=$store
  cp "$dir/seed.reg" "$store"
  if ! timeout 30 "$bin/jantrel-reg" set "${slot_key}0" Value old >/dev/null 2>"$dir/set.err"; then
    echo "fail full-disk-setup the first write failed: $(tr '\n' ' ' <"$dir/set.err")"
    return
  fi
  printf '[LastSeqUsed]\nMeasurePoint=7\n' >"$ini"
  cp "$store" "$dir/store.before"
  cp "$ini" "$dir/ini.before"
  # Fill the disk; dd stops at the first write that finds it full.
  dd if=/dev/zero of="$mnt/fill" bs=1k >/dev/null 2>&1 || true
  if printf 'x' >>"$mnt/fill.check" 2>/dev/null && [ -s "$mnt/fill.check" ]; then
    echo "fail full-disk-setup the tmpfs could not be filled"
    return
  fi
  rm -f "$mnt/fill.check"

  status=0
  timeout 30 "$bin/jantrel-reg" set "${slot_key}0" Value new >/dev/null 2>"$dir/set.err" ||
    status=$?
  if [ $status != 1 ]; then
    echo "fail full-disk-reg-status jantrel-reg set on a full disk exited $status, expected 1"
  elif [ ! -s "$dir/set.err" ]; then
    echo "fail full-disk-reg-status jantrel-reg set on a full disk exited 1 without a message"
  else
    echo "verified 1"
  fi
  if cmp -s "$store" "$dir/store.before"; then
    echo "verified 1"
  else
    echo "fail full-disk-reg-old the store changed although the write failed"
  fi

  # The session's own registry store stays off the full disk: only the counter is to fail.
  status=0
  JANTREL_REGISTRY=$dir/host.reg timeout 60 "$bin/jantrel-host" --command SEEK --info "$ini" --script "$script" --trace \
    --out "$dir/program.txt" </dev/null 2>"$dir/trace" || status=$?
  local box counter_after above
  box=$(grep '^message-box ' "$dir/trace" | head -1 || true)
  if [ $status != 1 ] || [ -z "$box" ]; then
    echo "fail full-disk-host-report a session whose counter could not be stored exited $status" \
      "${box:+with }${box:-without an error message}"
  elif [[ $box != *"$ini"* ]]; then
    echo "fail full-disk-host-report the message box does not name $ini: ${box#message-box }"
  else
    echo "verified 1"
  fi
  # No point may be sent whose number the file does not hold afterwards.
  counter_after=$(stored_counter "$ini")
  above=$(sent_points "$dir/trace" | awk -v stored="${counter_after:--1}" '
    !($0 ~ /^[0-9]+$/) || $0 + 0 > stored + 0 { printf "%s_PNT%s", (n++ ? " " : ""), $0 }')
  if [ -n "$above" ]; then
    echo "fail full-disk-host-point the session sent $above although part.ini holds" \
      "MeasurePoint=${counter_after:-(none)} afterwards"
  else
    echo "verified 1"
  fi
  if cmp -s "$ini" "$dir/ini.before"; then
    echo "verified 1"
  else
    echo "fail full-disk-host-old part.ini changed although the disk was full"
  fi
  local left
  left=$(leftovers "$mnt" registry.reg part.ini fill | tr '\n' ' ')
  if [ -n "$left" ]; then
    echo "fail temp-left a failed write left on the full disk: $left"
  fi

  # With room again, the next writer gets the lock and writes.
  rm -f "$mnt/fill"
  status=0
  timeout 30 "$bin/jantrel-reg" set "${slot_key}0" Value new >/dev/null 2>"$dir/set.err" ||
    status=$?
  if [ $status = 0 ] && [ "$(timeout 30 "$bin/jantrel-reg" get "${slot_key}0" Value)" = new ]
  then
    echo "done 1"
    echo "verified 1"
  else
    echo "fail full-disk-recover with room again, set exited $status: $(tr '\n' ' ' \
      <"$dir/set.err")"
  fi
  local findings
  if ! timeout 30 "$bin/jantrel-reg" export >"$dir/export" 2>"$dir/set.err"; then
    echo "fail reg-unparsable export exited non-zero: $(tr '\n' ' ' <"$dir/set.err")"
    return
  fi
  findings=$(store_findings "$dir/export" "$dir/seed.fill")
  if [ -n "$findings" ]; then
    local line
    while IFS= read -r line; do echo "fail $line"; done <<<"$findings"
  else
    echo "verified 1"
  fi
}

if [ "${1:-}" = --full-disk-inside ]; then
  full_disk_inside "$2" "$3" "$4"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
duration=
kills_wanted=
bin=build/bin
while [ $# -gt 0 ]; do
  case $1 in
    --duration)
      [ $# -ge 2 ] || usage
      duration=$2
      shift 2
      ;;
    --kills)
      [ $# -ge 2 ] || usage
      kills_wanted=$2
      shift 2
      ;;
    -h | --help) usage ;;
    -*) usage ;;
    *)
      bin=$1
      shift
      ;;
  esac
done
for number in "$duration" "$kills_wanted"; do
  case $number in
    "" | *[!0-9]*) [ -z "$number" ] || usage ;;
  esac
done
[ -n "$duration" ] || [ -n "$kills_wanted" ] || duration=20
bin=$(cd "$bin" && pwd)
for program in jantrel-reg jantrel-host; do
  [ -x "$bin/$program" ] || { echo "faults: $bin/$program is missing; build it first" >&2; exit 2; }
done
self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")

work=$(mktemp -d)
running=()
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  local pid
  for pid in "${running[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Sleeps for fractions of a millisecond without starting a process: a read that times out on a
# pipe that never delivers.
exec {pause_fd}<> <(:)
pause() { read -r -t "$1" -u "$pause_fd" _ || true; }

now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# A random number of microseconds in [LOW, HIGH).
random_us() {
  local low=$1 high=$2
  echo $((low + ((RANDOM << 15) | RANDOM) % (high - low)))
}

seconds_of_us() { printf '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000)); }

# The bound of the kill delays follows the machine's speed: it shrinks after a writer that ended
# before its kill and grows after one that was killed, so that about three kills in four land
# somewhere in the writer's run, its last steps included.
adapt_bound() {
  local bound=$1 killed=$2
  if [ "$killed" = 1 ]; then bound=$((bound * 105 / 100)); else bound=$((bound * 85 / 100)); fi
  [ "$bound" -ge 2000 ] || bound=2000
  echo "$bound"
}

# Kills the writer PID with SIGKILL at a random moment below the bound held in the variable named
# BOUND_VAR, waits for it, adapts that bound, and leaves the writer's exit status in the caller's
# `status` (137 when the kill landed).
kill_at_random_moment() {
  local pid=$1 bound_var=$2
  running=("$pid")
  pause "$(seconds_of_us "$(random_us 300 "${!bound_var}")")"
  kill -9 "$pid" 2>/dev/null || true
  status=0
  # The shell's own notice of a killed job is not wanted among the findings.
  { wait "$pid"; } 2>/dev/null || status=$?
  running=()
  printf -v "$bound_var" '%s' "$(adapt_bound "${!bound_var}" $((status == 137)))"
}

declare -A failures=()
fail() {
  local kind=$1
  shift
  failures[$kind]=$((${failures[$kind]:-0} + 1))
  # The first few of each kind are described; the counts at the end tell the rest.
  if [ "${failures[$kind]}" -le 3 ]; then
    echo "FAIL $kind ($([ "$round" = 0 ] && echo calibration || echo "round $round")): $*" >&2
  fi
}

rounds=0
round=0
kills=0
done_writes=0
verified=0
refused=0
two_path_rounds=0
full_disk_rounds=0
# Kills that left a temporary file behind: the writer died in the middle of writing.
orphans=0

# Runs a command that must end by itself, with a bound so that a hang is a failure, not a stall.
bounded() { timeout 30 "$@"; }

# The store of a few hundred keys that every campaign starts from.
seed=$work/seed.reg
{
  echo 'Windows Registry Editor Version 5.00'
  echo
  for ((i = 0; i < 300; i++)); do
    echo "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Fill\\Key$i]"
    echo "\"Name\"=\"Setting number $i of the filling\""
    printf '"Path"="C:\\\\Program Files\\\\Hollerstam\\\\Item%d"\n' "$i"
    echo "\"Size\"=\"$((i * 37 % 1000))\""
    echo
  done
} >"$seed"

# The seeded part of the seed, which every store must keep as it is.
seed_fill=$work/seed.fill
split_store "$seed" "$seed_fill" >/dev/null

# Checks an export against the seed and for keys and values the campaign did not write.
check_store() {
  local export=$1 what=$2 findings kind text
  findings=$(store_findings "$export" "$seed_fill")
  if [ -z "$findings" ]; then
    verified=$((verified + 1))
    return
  fi
  while read -r kind text; do fail "$kind" "$what: $text"; done <<<"$findings"
}

# The value of each slot key as exported: prints "SLOT<TAB>VALUE" lines.
slot_values() {
  awk -v prefix="[${slot_key}" '
    index($0, prefix) == 1 { slot = substr($0, length(prefix) + 1); sub(/\]$/, "", slot); next }
    /^\[/ { slot = "" }
    slot != "" && index($0, "\"Value\"=\"") == 1 {
      v = substr($0, 10); sub(/"$/, "", v); print slot "\t" v
    }' "$1"
}

# ---------------------------------------------------------------------------------------------
# 1. jantrel-reg set killed at a random moment.
reg_dir=$work/reg
reg_store=$reg_dir/registry.reg
mkdir -p "$reg_dir"
cp "$seed" "$reg_store"
declare -A reg_value=()

# How long a set takes on this machine: the kills fall within that time.
calibrate_set() {
  local start total=0 i
  for i in 1 2 3; do
    start=$(now_us)
    JANTREL_REGISTRY=$reg_store bounded "$bin/jantrel-reg" set "$probe_key" Value "c$i"
    total=$((total + $(now_us) - start))
  done
  echo $((total / 3))
}

reg_round() {
  local slot=$((round % slot_count))
  local old=${reg_value[$slot]:-} new="r$round-$RANDOM" pid status value
  JANTREL_REGISTRY=$reg_store "$bin/jantrel-reg" set "$slot_key$slot" Value "$new" \
    >/dev/null 2>"$reg_dir.err" &
  pid=$!
  kill_at_random_moment "$pid" set_us
  case $status in
    0) done_writes=$((done_writes + 1)) ;;
    137) kills=$((kills + 1)) ;;
    *) fail reg-set-status "jantrel-reg set exited $status: $(tr '\n' ' ' <"$reg_dir.err")" ;;
  esac

  if ! JANTREL_REGISTRY=$reg_store bounded "$bin/jantrel-reg" export >"$reg_dir.export" \
    2>"$reg_dir.err"; then
    fail reg-unparsable "export exited non-zero: $(tr '\n' ' ' <"$reg_dir.err")"
    return
  fi
  check_store "$reg_dir.export" "the store of the killed set"
  declare -A stored=()
  while IFS=$'\t' read -r key value; do stored[$key]=$value; done < <(slot_values "$reg_dir.export")
  value=${stored[$slot]:-}
  if [ "$status" = 0 ] && [ "$value" != "$new" ]; then
    fail reg-lost "slot $slot holds '$value' after a set of '$new' exited 0"
  elif [ "$value" != "$old" ] && [ "$value" != "$new" ]; then
    fail reg-old-or-new "slot $slot holds '$value', neither the old '$old' nor the new '$new'"
  else
    verified=$((verified + 1))
  fi
  reg_value[$slot]=$value
  local s
  for ((s = 0; s < slot_count; s++)); do
    [ "$s" = "$slot" ] && continue
    if [ "${stored[$s]:-}" = "${reg_value[$s]:-}" ]; then
      verified=$((verified + 1))
    else
      fail reg-lost "slot $s holds '${stored[$s]:-}', was '${reg_value[$s]:-}'"
      reg_value[$s]=${stored[$s]:-}
    fi
  done

  # The next writer gets the lock at once and removes what the killed one left.
  local before after
  before=$(leftovers "$reg_dir" registry.reg | tr '\n' ' ')
  if ! JANTREL_REGISTRY=$reg_store timeout 10 "$bin/jantrel-reg" set "$probe_key" Value \
    "p$round" >/dev/null 2>"$reg_dir.err"; then
    fail lock-held "a writer after the killed one did not write within 10 s:" \
      "$(tr '\n' ' ' <"$reg_dir.err")"
  else
    verified=$((verified + 1))
  fi
  [ -z "$before" ] || orphans=$((orphans + 1))
  after=$(leftovers "$reg_dir" registry.reg | tr '\n' ' ')
  if [ -n "$after" ]; then
    fail temp-left "after the next write the store's folder still holds: $after (before: $before)"
  fi
}

# ---------------------------------------------------------------------------------------------
# 2. A seek session killed at a random moment while it stores the counter.
host_dir=$work/host
host_ini=$host_dir/part.ini
host_script=$work/seek.script
mkdir -p "$host_dir"
write_seek_script "$host_script" "$points"
printf '[LastSeqUsed]\nMeasurePoint=100\n' >"$host_ini"
counter=100
session_us=0

# Runs the session in this process (behind the command given, if any): started in the
# background, the process killed is the host itself, not a shell that waits for it.
run_session() {
  JANTREL_REGISTRY=$work/host.reg exec "$@" "$bin/jantrel-host" --command SEEK --info "$host_ini" \
    --script "$host_script" --trace --out "$host_dir.out" </dev/null 2>"$host_dir.trace"
}

# Checks the points that a session which began after point OLD sent, and the counter it left,
# given its exit STATUS. Sets `posted` to the number of points sent and `counter` to the stored
# counter; returns 1 when part.ini holds no counter.
check_session() {
  local old=$1 status=$2
  # The points sent are old+1, old+2, ... in order: none repeated, none skipped.
  local sent=() i last=$old value
  mapfile -t sent < <(sent_points "$host_dir.trace")
  posted=${#sent[@]}
  done_writes=$((done_writes + posted))
  for ((i = 0; i < posted; i++)); do
    if [ "${sent[i]}" != $((old + i + 1)) ] || [ $((i + 1)) -gt "$points" ]; then
      fail point-sequence "point $((i + 1)) of a session of $points points that began after" \
        "$old was _PNT${sent[i]}, expected _PNT$((old + i + 1)) (sent: ${sent[*]})"
      break
    fi
  done
  [ $i != "$posted" ] || verified=$((verified + 1))
  # The stored counter must cover the last point sent, whatever its number.
  if [ "$posted" -gt 0 ] && [[ ${sent[posted - 1]} =~ ^[0-9]+$ ]]; then last=${sent[posted - 1]}; fi

  value=$(stored_counter "$host_ini")
  if [ -z "$value" ]; then
    fail counter-unreadable "part.ini holds no integer MeasurePoint: $(tr '\n' ' ' <"$host_ini")"
    return 1
  fi
  if [ "$status" = 0 ] && [ "$value" != $((old + points)) ]; then
    fail counter-lost "a completed session left MeasurePoint=$value, expected $((old + points))"
  elif [ "$value" -lt "$old" ] || [ "$value" -gt $((old + points)) ]; then
    fail counter-old-or-new "MeasurePoint=$value, outside $old..$((old + points))"
  elif [ "$value" -lt "$last" ]; then
    fail counter-lost "MeasurePoint=$value although _PNT$last was sent"
  else
    verified=$((verified + 1))
  fi
  counter=$value
}

# How long a session takes on this machine: the kills fall within that time. These sessions end
# by themselves, so they must send all their points and store the last one.
calibrate_session() {
  local start total=0 i status posted
  for i in 1 2; do
    start=$(now_us)
    status=0
    (run_session timeout 60) || status=$?
    total=$((total + $(now_us) - start))
    [ "$status" = 0 ] ||
      fail host-status "the session exited $status: $(tail -2 "$host_dir.trace" | tr '\n' ' ')"
    if ! check_session "$counter" "$status"; then
      printf '[LastSeqUsed]\nMeasurePoint=100\n' >"$host_ini"
      counter=100
    fi
  done
  session_us=$((total / 2))
}

host_round() {
  if [ "$counter" -gt 30000 ]; then
    printf '[LastSeqUsed]\nMeasurePoint=100\n' >"$host_ini"
    counter=100
  fi
  local old=$counter pid status posted before after wrote=0
  before=$(leftovers "$host_dir" part.ini | tr '\n' ' ')
  (run_session) &
  pid=$!
  kill_at_random_moment "$pid" session_us
  case $status in
    0) ;;
    137) kills=$((kills + 1)) ;;
    *) fail host-status "the session exited $status: $(tail -2 "$host_dir.trace" | tr '\n' ' ')" ;;
  esac
  check_session "$old" "$status" || return 0
  [ "$posted" -gt 0 ] && wrote=1

  after=$(leftovers "$host_dir" part.ini | tr '\n' ' ')
  if [ "$status" = 0 ] && [ -n "$after" ]; then
    fail temp-left "after a completed session the folder of part.ini holds: $after"
  fi
  [ "$status" != 137 ] || [ -z "$after" ] || orphans=$((orphans + 1))
  if [ $wrote = 1 ] && [ -n "$before" ]; then
    local name
    for name in $before; do
      if [[ " $after " == *" $name "* ]]; then
        fail temp-left "$name of a killed session survived the next write"
      fi
    done
  fi
}

# ---------------------------------------------------------------------------------------------
# 3. Ten writers at once, half through a symbolic link to the store, half through its real path.
two_dir=$work/two
two_real=$two_dir/real/registry.reg
two_link=$two_dir/alias/registry.reg
mkdir -p "$two_dir/real" "$two_dir/alias"
cp "$seed" "$two_real"
ln -s ../real/registry.reg "$two_link"

two_path_round() {
  local i path pids=() values=() status ok=()
  two_path_rounds=$((two_path_rounds + 1))
  for ((i = 0; i < writers; i++)); do
    path=$two_real
    [ $((i % 2)) = 1 ] && path=$two_link
    values[i]="w$round-$i-$RANDOM"
    JANTREL_REGISTRY=$path "$bin/jantrel-reg" set "$writer_key$i" Value "${values[i]}" \
      >/dev/null 2>"$two_dir.err$i" &
    pids[i]=$!
  done
  running=("${pids[@]}")
  for ((i = 0; i < writers; i++)); do
    status=0
    wait "${pids[i]}" || status=$?
    ok[i]=$status
    if [ $status = 0 ]; then
      done_writes=$((done_writes + 1))
    else
      # A writer that reports its failure loses nothing silently; it is counted, not failed.
      refused=$((refused + 1))
      [ "$refused" -le 3 ] &&
        echo "note: writer $i exited $status: $(tr '\n' ' ' <"$two_dir.err$i")" >&2
    fi
  done
  running=()
  if [ ! -L "$two_link" ]; then
    fail link-replaced "a write through the link replaced it by a file"
    rm -f "$two_link"
    ln -s ../real/registry.reg "$two_link"
  fi
  if ! JANTREL_REGISTRY=$two_real bounded "$bin/jantrel-reg" export >"$two_dir.export" \
    2>"$two_dir.err"; then
    fail reg-unparsable "export of the store written through two paths exited non-zero:" \
      "$(tr '\n' ' ' <"$two_dir.err")"
    return
  fi
  check_store "$two_dir.export" "the store written through two paths"
  local lost=()
  for ((i = 0; i < writers; i++)); do
    [ "${ok[i]}" = 0 ] || continue
    if grep -qxF "\"Value\"=\"${values[i]}\"" "$two_dir.export"; then
      verified=$((verified + 1))
    else
      lost+=("writer $i ($([ $((i % 2)) = 1 ] && echo link || echo real path))")
    fi
  done
  if [ ${#lost[@]} -gt 0 ]; then
    fail two-path-lost "${#lost[@]} of $writers writes that exited 0 are missing: ${lost[*]}"
  fi
  local left
  left=$(leftovers "$two_dir/real" registry.reg | tr '\n' ' ')
  left+=$(leftovers "$two_dir/alias" registry.reg | tr '\n' ' ')
  [ -z "$left" ] || fail temp-left "after the writers ended the store's folders hold: $left"
}

# ---------------------------------------------------------------------------------------------
# 4. A full disk, in a private mount namespace.
disk_dir=$work/disk
disk_script=$work/one-point.script
mkdir -p "$disk_dir"
cp "$seed" "$disk_dir/seed.reg"
cp "$seed_fill" "$disk_dir/seed.fill"
write_seek_script "$disk_script" 1

full_disk_round() {
  local status=0 line kind ready=0
  full_disk_rounds=$((full_disk_rounds + 1))
  rm -rf "${disk_dir:?}/mnt"
  unshare -rm bash "$self" --full-disk-inside "$disk_dir" "$bin" "$disk_script" \
    >"$disk_dir.out" 2>"$disk_dir.err" || status=$?
  while IFS= read -r line; do
    case $line in
      ready) ready=1 ;;
      "verified "*) verified=$((verified + ${line#verified })) ;;
      "done "*) done_writes=$((done_writes + ${line#done })) ;;
      "fail "*)
        line=${line#fail }
        kind=${line%% *}
        fail "$kind" "${line#* }"
        ;;
    esac
  done <"$disk_dir.out"
  if [ $ready = 0 ] && ! grep -q '^fail ' "$disk_dir.out"; then
    fail full-disk-setup "a private mount namespace is not permitted here (unshare -rm exited" \
      "$status: $(tr '\n' ' ' <"$disk_dir.err")); the full-disk checks did not run"
  fi
}

# ---------------------------------------------------------------------------------------------
set_us=$(calibrate_set)
calibrate_session
[ "$set_us" -gt 1000 ] || set_us=1000
[ "$session_us" -gt 1000 ] || session_us=1000
printf '[LastSeqUsed]\nMeasurePoint=100\n' >"$host_ini"
counter=100
echo "faults: a set took about $((set_us / 1000)) ms, a session of $points points about" \
  "$((session_us / 1000)) ms"

start_us=$(now_us)
deadline_us=
[ -z "$duration" ] || deadline_us=$((start_us + duration * 1000000))
while :; do
  if [ -n "$deadline_us" ] && [ "$(now_us)" -ge "$deadline_us" ]; then break; fi
  if [ -n "$kills_wanted" ] && [ "$kills" -ge "$kills_wanted" ]; then break; fi
  round=$((round + 1))
  reg_round
  host_round
  [ $((round % 4)) = 1 ] && two_path_round
  [ $((round % 20)) = 1 ] && full_disk_round
  rounds=$round
done

elapsed=$((($(now_us) - start_us) / 1000000))
echo "faults: kill delays ended below $((set_us / 1000)) ms for a set and" \
  "$((session_us / 1000)) ms for a session"
echo "faults: $rounds rounds in $elapsed s, $kills kills, $done_writes writes reported done," \
  "$verified values verified, $refused writes refused with an error;" \
  "$orphans kills left a temporary file; $two_path_rounds rounds of two-path writers," \
  "$full_disk_rounds of a full disk"
if [ ${#failures[@]} = 0 ]; then
  echo "faults: every check held"
  exit 0
fi
for kind in $(printf '%s\n' "${!failures[@]}" | sort); do
  echo "faults: FAILED $kind: ${failures[$kind]} time(s)"
done
exit 1
