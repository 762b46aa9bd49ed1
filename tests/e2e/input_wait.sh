# Waiting until a program in a terminal has taken what was typed: it has
# read every byte, waits for keys again, and its picture stands still.
# Sourced by the end-to-end and the several-machine test libraries, which
# each define fail.

# The system calls a wait for keys is made in: poll(2) with no timeout, or
# ppoll(2) with none.
case $(uname -m) in
  x86_64) _e2e_poll=7 _e2e_ppoll=271 ;;
  aarch64 | riscv64 | loongarch64) _e2e_poll="" _e2e_ppoll=73 ;;
  *) _e2e_poll="" _e2e_ppoll="" ;;
esac

# Sets _e2e_state to what /proc tells of process $1: "gone" once it has
# ended; "keys" while it waits for keys with no timeout; "polling" while it
# sleeps in poll(2) for at most kLockRetryMs (50 ms), as a screen that polls
# for keys (every 20 ms) or a wait for a lock (tried every 50 ms) does;
# "timed" while it sleeps in poll(2) for longer (a pause, a beep, an
# animation's step); "poll" while it sleeps in poll(2) and the system does
# not say for how long (the system call is shown to a tracer only); else
# "busy"; "unknown" while it sleeps and /proc does not say in what (a
# system that shows another process's system calls to no one). Sets
# _e2e_read to the bytes it has read in all (rchar: from every file, the
# terminal among them), or to "" where /proc does not say. E2E_PROBE=off
# makes every look as on a system that says neither.
_e2e_probe() {
  local stat="" wchan="" call="" key value
  _e2e_read=""
  read -r stat 2> /dev/null < "/proc/$1/stat" || true
  stat=${stat##*) }
  case ${stat%% *} in
    "" | Z | X) _e2e_state=gone; return ;;
    S) _e2e_state=busy ;;
    *) _e2e_state=busy; return ;;
  esac
  if [[ ${E2E_PROBE:-} == off ]]; then _e2e_state=unknown; return; fi
  while read -r key value; do
    if [[ $key == rchar: ]]; then _e2e_read=$value; fi
  done 2> /dev/null < "/proc/$1/io" || true
  if read -ra call 2> /dev/null < "/proc/$1/syscall" && [[ ${call[0]} =~ ^[0-9]+$ ]]; then
    if [[ ${call[0]} == "$_e2e_poll" ]]; then
      if [[ ${call[3]} == 0xffffffffffffffff || ${call[3]} == 0xffffffff ]]; then
        _e2e_state=keys
      elif ((call[3] <= 50)); then
        _e2e_state=polling
      else
        _e2e_state=timed
      fi
    elif [[ ${call[0]} == "$_e2e_ppoll" ]]; then
      # The timeout is behind a pointer: none, or one of unknown length.
      if [[ ${call[3]} == 0x0 ]]; then _e2e_state=keys; else _e2e_state=poll; fi
    fi
    return
  fi
  read -r wchan 2> /dev/null < "/proc/$1/wchan" || true
  if [[ $wchan == *poll* ]]; then
    _e2e_state=poll
  elif [[ -z $wchan || $wchan == 0 ]]; then
    _e2e_state=unknown
  fi
}

# _e2e_settle PID_FILE BYTES LIMIT COMMAND...: waits until the program whose
# pid PID_FILE holds has read at least BYTES more than it had when
# _e2e_mark_in last looked and waits for keys again, and COMMAND, which
# prints what the terminal shows, prints the same at two looks in a row
# while it waits. At most LIMIT seconds. A program that has ended is not
# waited for. A program that polls must stand still for 0.1 s (longer than
# an Escape's delay, 25 ms, after which a pending Escape is taken); where
# the system does not say how long a poll is, for 0.5 s (longer than the
# program's short pauses: a beep is 0.3 s).
_e2e_settle() {
  local pid bytes=$2 limit=$3 picture last="" since=0 now needed deadline
  read -r pid < "$1"
  shift 3
  deadline=$((${EPOCHREALTIME/./} + limit * 1000000))
  while now=${EPOCHREALTIME/./} && ((now < deadline)); do
    _e2e_probe "$pid"
    case $_e2e_state in
      gone) return 0 ;;
      keys) needed=0 ;;
      polling) needed=100000 ;;
      poll) needed=500000 ;;
      # Only the picture tells: it must stand still for longer.
      unknown) needed=1000000 ;;
      *) needed="" ;;
    esac
    if [[ -n $needed ]] && { [[ -z $_e2e_read || -z $_e2e_marked ]] ||
      ((_e2e_read >= _e2e_marked + bytes)); }; then
      picture=$_e2e_read$'\n'$("$@")
      if [[ $picture != "$last" ]]; then
        last=$picture since=$now
      elif ((now - since >= needed)); then
        return 0
      fi
    else
      last=""
    fi
    sleep 0.01
  done
  fail "the program did not take its input within $limit s" \
    "(read $((${_e2e_read:-0} - ${_e2e_marked:-0})) of $bytes bytes; $_e2e_state)"
}

# Notes what the program whose pid the file $1 holds has read so far.
_e2e_mark_in() {
  local pid
  read -r pid < "$1"
  _e2e_probe "$pid"
  _e2e_marked=$_e2e_read
}

# The length of $1 in bytes.
_e2e_bytes() {
  local LC_ALL=C
  echo "${#1}"
}

# Waits until process $1 sleeps in a poll(2) with a timeout (where the
# system does not say, in any poll), as between the tries of a lock wait;
# at most 10 s, failing with $2 otherwise.
e2e_wait_timed_poll() {
  local deadline=$((${EPOCHREALTIME/./} + 10000000))
  while ((${EPOCHREALTIME/./} < deadline)); do
    _e2e_probe "$1"
    [[ $_e2e_state == timed || $_e2e_state == polling || $_e2e_state == poll ]] && return 0
    # Where /proc does not say, a second asleep stands for it.
    if [[ $_e2e_state == unknown ]]; then
      sleep 1
      return 0
    fi
    sleep 0.01
  done
  fail "$2 ($_e2e_state)"
}
