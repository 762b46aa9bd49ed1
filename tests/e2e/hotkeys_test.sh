# The main menu's hot-key screens on a real terminal: the clock (F2) and the
# info window (I), each ended by a key that the menu then takes, and the CPU
# the open clock uses. Prints the measured figures; CPU_LIMIT_PERCENT (1) is
# the most of one core the open clock may use.
source "$(dirname "$0")/lib.sh"

cpu_limit=${CPU_LIMIT_PERCENT:-1}
latency_limit=${LATENCY_LIMIT_MS:-50}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits until the screen no longer shows $1, at most $2 ms, polling every
# 5 ms; prints how long it took.
wait_gone() {
  local text=$1 start deadline
  start=$(now_ms)
  deadline=$((start + $2))
  while e2e_screen | grep -qF -- "$text"; do
    (($(now_ms) <= deadline)) || fail "'$text' still shown after $2 ms"
    sleep 0.005
  done
  echo $(($(now_ms) - start))
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The clock's time text: the cells from (8, 8) of the box at (35, 6), up to
# the first blank.
clock_shown() {
  local line
  line=$(e2e_screen | sed -n 13p)
  line=${line:41:5}
  echo "${line%% *}"
}

e2e_start_at_menu
e2e_expect_menu_frame
pid=$(e2e_vimo_pid)

# --- F2: the clock -----------------------------------------------------------
e2e_keys F2
e2e_wait_for "UR/DATO" 5
e2e_expect_at 41 6 "UR/DATO"
e2e_expect_at 41 7 "-------"
e2e_expect_at 41 8 "År: $(date +%Y) "
e2e_expect_at 41 17 "tryk på en tast"
shown=$(clock_shown)
[[ $shown == "$(date +%-H:%-M)" || $shown == "$(date -d '-1 minute' +%-H:%-M)" ]] ||
  fail "the clock shows '$shown' at $(date +%T)"

ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks "$pid")
# The CPU the open clock uses, over a span long enough for a tick's
# resolution: there is nothing to wait for but the time.
sleep 10
after=$(cpu_ticks "$pid")
percent=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" \
  'BEGIN { printf "%.2f", 100 * t / hz / 10 }')
echo "clock window: $((after - before)) ticks of CPU in 10 s, ${percent}% of a core"
awk -v p="$percent" -v l="$cpu_limit" 'BEGIN { exit !(p < l) }' ||
  fail "the open clock uses ${percent}% of a core (limit ${cpu_limit}%)"

# Still running: the time shown is the time now (a second's grace).
shown=$(clock_shown)
[[ $shown == "$(date +%-H:%-M)" || $shown == "$(date -d '-1 second' +%-H:%-M)" ]] ||
  fail "the clock shows '$shown' at $(date +%T)"

# A key the menu does not list ends the clock at once; the menu is back.
e2e_keys x
latency=$(wait_gone "UR/DATO" 2000)
echo "clock window closed ${latency} ms after the key was sent"
((latency <= latency_limit)) || fail "the clock took ${latency} ms to close"
e2e_wait_for "Indtast ønske:" 2
e2e_expect_menu_frame

# --- I: the info window, ended by Escape ---------------------------------------
e2e_keys I
e2e_wait_for "* INFO *" 5
e2e_expect_at 17 6 "* INFO *"
e2e_expect_at 5 7 "------------------------------------ "
e2e_expect_at 8 9 "F1..............: Pause"
e2e_expect_at 8 17 "ALT-Q...........: Ud til dos"
e2e_expect_at 5 18 "------------------------------------ "
e2e_expect_at 12 19 "* Tryk på en tast *"
e2e_keys Escape
latency=$(wait_gone "* INFO *" 2000)
echo "info window closed ${latency} ms after Escape was sent"
e2e_wait_for "Indtast ønske:" 2
e2e_expect_menu_frame

# --- 8: the run ends ---------------------------------------------------------------
e2e_keys 8
code=$(e2e_wait_exit 10)
[[ $code == 0 ]] || fail "exit code $code"
echo "PASS"
