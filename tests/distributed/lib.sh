# The test bed of several machines on one GlusterFS volume, all on this
# machine: a scenario script sources this file with the paths of vimo and
# vimo-csv and the volume's options (`defaults` or `db-workload`) as its
# arguments, then brings the servers up (gl_servers), mounts one client for
# each machine (gl_mount), and drives vimo in tmux on each mount.
#
# glusterd runs in a network namespace of its own, its address 192.0.2.1
# (TEST-NET-1) on that namespace's loopback, so nothing it or its bricks
# send leaves it (GlusterFS refuses 127.x as a brick's host). The script
# runs itself again inside the namespace: `ip netns exec` also gives it a
# mount namespace of its own, where the FUSE mounts, a private /run/gluster
# (the bricks' and the self-heal daemon's sockets) and /var/log/glusterfs
# (the command line's log) are seen by nothing outside. glusterd reads a
# copy of glusterd.vol whose working, run and log directories and command
# socket are in the bed's temporary directory. At the end every process the
# bed started is ended by the pid its pid file names, the mounts go with the
# namespace, and the directory is removed.
set -euo pipefail

GL_VIMO=$(realpath "${1:?usage: $0 path/to/vimo path/to/vimo-csv defaults|db-workload}")
GL_CSV=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv defaults|db-workload}")
GL_OPTIONS=${3:-defaults}
GL_SCRIPT=$(realpath "$0")
GL_ADDRESS=192.0.2.1
GL_VOLUME=vimo
export LC_ALL=C.UTF-8
unset TMUX

skip() {
  echo "SKIP: $*" >&2
  exit 77
}

case $GL_OPTIONS in
  defaults | db-workload) ;;
  *) echo "unknown volume options '$GL_OPTIONS'" >&2 && exit 2 ;;
esac

# The pid files of what the bed started, anywhere under its directory.
_gl_pid_files() { find "$GL_DIR" -name '*.pid' -type f 2> /dev/null || true; }

# Ends the processes of the bed's pid files: SIGTERM, then SIGKILL to those
# still there after $1 seconds. Only a process whose command line names
# the bed's directory is one of the bed's.
_gl_end_processes() {
  local grace=$1 file pid pids=() i
  while read -r file; do
    [[ -n $file ]] || continue
    pid=$(head -c 20 "$file" | tr -dc 0-9)
    [[ -n $pid ]] && { tr '\0' ' ' < "/proc/$pid/cmdline"; } 2> /dev/null | grep -qF -- "$GL_DIR" &&
      pids+=("$pid")
  done < <(_gl_pid_files)
  ((${#pids[@]})) || return 0
  kill -TERM "${pids[@]}" 2> /dev/null || true
  for ((i = 0; i < grace * 20; i++)); do
    kill -0 "${pids[@]}" 2> /dev/null || return 0
    sleep 0.05
  done
  kill -KILL "${pids[@]}" 2> /dev/null || true
  for ((i = 0; i < 100; i++)); do
    kill -0 "${pids[@]}" 2> /dev/null || return 0
    sleep 0.05
  done
}

if [[ -z ${GL_INSIDE:-} ]]; then
  # --- On the host --------------------------------------------------------
  (($(id -u) == 0)) || skip "needs root: a network namespace and FUSE mounts"
  [[ -c /dev/fuse ]] || skip "/dev/fuse is missing"
  for tool in glusterd gluster glusterfs ip tmux nsenter ss mountpoint; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (tools/deps installs it)"
  done
  if others=$(pgrep -x glusterd); then
    skip "another glusterd runs (pid $(echo $others)); the bed runs beside none"
  fi
  # What the host's GlusterFS directories hold before: the bed adds nothing.
  _gl_host_files() { ls -A /run/gluster /var/log/glusterfs /var/lib/glusterd 2> /dev/null || true; }
  host_files=$(_gl_host_files)
  GL_DIR=$(mktemp -d /tmp/vimo-gluster.XXXXXX)
  GL_NS=vimo-gluster-$$
  _gl_host_cleanup() {
    _gl_end_processes 5
    ip netns delete "$GL_NS" 2> /dev/null || true
    rm -rf "$GL_DIR"
  }
  trap _gl_host_cleanup EXIT
  ip netns add "$GL_NS"
  ip -n "$GL_NS" link set lo up
  ip -n "$GL_NS" addr add "$GL_ADDRESS/24" dev lo
  status=0
  ip netns exec "$GL_NS" env GL_INSIDE=1 GL_DIR="$GL_DIR" GL_NS="$GL_NS" \
    bash "$GL_SCRIPT" "$@" || status=$?
  _gl_host_cleanup
  trap - EXIT
  # Nothing of the bed's is left: no process, namespace or file.
  if pgrep -f -- "$GL_DIR" > /dev/null; then
    echo "FAIL: processes of the bed are left: $(pgrep -f -- "$GL_DIR" | tr '\n' ' ')" >&2
    status=1
  fi
  if [[ $(_gl_host_files) != "$host_files" ]]; then
    echo "FAIL: the bed left files in the host's GlusterFS directories:" >&2
    diff <(echo "$host_files") <(_gl_host_files) >&2 || true
    status=1
  fi
  if [[ -e $GL_DIR ]] || grep -qF -- "$GL_DIR" /proc/self/mountinfo; then
    echo "FAIL: the bed's directory or a mount of it is left" >&2
    status=1
  fi
  if ip netns list | grep -qw "$GL_NS"; then
    echo "FAIL: the namespace $GL_NS is left" >&2
    status=1
  fi
  exit $status
fi

# --- Inside the namespace ---------------------------------------------------
GL_CLI=(gluster --mode=script --glusterd-sock="$GL_DIR/run/glusterd.socket"
  --log-file="$GL_DIR/log/cli.log")
GL_MACHINES=0

fail() {
  echo "FAIL: $*" >&2
  local m
  for ((m = 1; m <= GL_MACHINES; m++)); do
    if _gl_tmux "$m" has-session -t vimo 2> /dev/null; then
      echo "--- the screen of machine $m:" >&2
      gl_screen "$m" | cat -n >&2
    fi
  done
  exit 1
}
# shellcheck source=../e2e/input_wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/input_wait.sh"
# shellcheck source=../e2e/file_bytes.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/file_bytes.sh"

_gl_inside_cleanup() {
  local m pid
  for pid in $(jobs -p); do kill "$pid" 2> /dev/null || true; done
  for ((m = 1; m <= GL_MACHINES; m++)); do _gl_tmux "$m" kill-server 2> /dev/null || true; done
  _gl_end_processes 5
  for ((m = 1; m <= GL_MACHINES; m++)); do
    mountpoint -q "$GL_DIR/m$m" && umount -l "$GL_DIR/m$m" 2> /dev/null || true
  done
}
trap _gl_inside_cleanup EXIT

# Private sockets and logs: the bricks and the self-heal daemon put their
# sockets in /run/gluster whatever glusterd.vol says, the command line its
# log in /var/log/glusterfs.
for private in /run/gluster /var/log/glusterfs; do
  [[ -d $private ]] || fail "$private is missing (glusterfs-server makes it)"
  mount -t tmpfs -o mode=0755,size=16m vimo-gluster "$private"
done
mkdir -p "$GL_DIR/work" "$GL_DIR/run" "$GL_DIR/log"
cp -r /var/lib/glusterd/groups "$GL_DIR/work/"

gl_cli() { "${GL_CLI[@]}" "$@"; }

# The brick directory of brick $1 (1 to 3): where the file's copy lies on
# that server.
gl_brick() { echo "$GL_DIR/brick$1"; }
# The directory of machine $1: its mount of the volume.
gl_dir() { echo "$GL_DIR/m$1"; }

# Starts glusterd, creates the replica-3 volume of three bricks (force: they
# lie on one disk), sets db-workload when the bed was asked for it, starts
# the volume and waits for its bricks and self-heal daemon. Then checks that
# nothing of it listens in the host's network namespace.
gl_servers() {
  cat > "$GL_DIR/glusterd.vol" << END
volume management
    type mgmt/glusterd
    option working-directory $GL_DIR/work
    option run-directory $GL_DIR/run
    option logging-directory $GL_DIR/log
    option glusterd-sockfile $GL_DIR/run/glusterd.socket
    option transport-type socket
    option transport.socket.listen-port 24007
    option ping-timeout 0
    option event-threads 1
end-volume
END
  glusterd -f "$GL_DIR/glusterd.vol" -p "$GL_DIR/glusterd.pid" -l "$GL_DIR/log/glusterd.log"
  local i
  for ((i = 0; i < 200; i++)); do
    gl_cli volume list > /dev/null 2>&1 && break
    sleep 0.05
  done
  mkdir -p "$(gl_brick 1)" "$(gl_brick 2)" "$(gl_brick 3)"
  gl_cli volume create "$GL_VOLUME" replica 3 "$GL_ADDRESS:$(gl_brick 1)" \
    "$GL_ADDRESS:$(gl_brick 2)" "$GL_ADDRESS:$(gl_brick 3)" force > /dev/null
  [[ $GL_OPTIONS == db-workload ]] && gl_cli volume set "$GL_VOLUME" group db-workload > /dev/null
  gl_cli volume start "$GL_VOLUME" > /dev/null
  gl_wait_bricks
  gl_check_not_on_host
}

# Waits until the three bricks and the self-heal daemon are online.
gl_wait_bricks() {
  local i
  for ((i = 0; i < 300; i++)); do
    (($(gl_cli volume status "$GL_VOLUME" --xml 2> /dev/null | grep -c '<status>1</status>') == 4)) &&
      return 0
    sleep 0.1
  done
  gl_cli volume status "$GL_VOLUME" >&2 || true
  fail "the bricks did not come online"
}

# The pids of the bed's servers: glusterd, the bricks, the self-heal daemon.
gl_server_pids() {
  cat "$GL_DIR/glusterd.pid"
  find "$GL_DIR/run" -name '*.pid' -type f -exec cat {} +
}

# glusterd and the bricks bind every address of their namespace: none of
# them may listen in the host's.
gl_check_not_on_host() {
  local pid listeners
  listeners=$(nsenter --net=/proc/1/ns/net ss -Hltunp 2> /dev/null || true)
  for pid in $(gl_server_pids); do
    if grep -q "pid=$pid," <<< "$listeners"; then fail "process $pid listens in the host's namespace"; fi
  done
  # ... and they do listen in their own.
  ss -Hltnp | grep -q "glusterd" || fail "glusterd does not listen in its namespace"
}

# The pid of brick $1's process.
gl_brick_pid() { cat "$GL_DIR"/run/vols/"$GL_VOLUME"/*"$(basename "$(gl_brick "$1")").pid"; }

# Mounts the volume once for each of $1 machines, with the default options:
# a FUSE client each, as on separate machines.
gl_mount() {
  local m i
  for ((m = 1; m <= $1; m++)); do
    mkdir -p "$(gl_dir "$m")"
    glusterfs --process-name fuse --volfile-server="$GL_ADDRESS" --volfile-id="/$GL_VOLUME" \
      --pid-file="$GL_DIR/client-$m.pid" --log-file="$GL_DIR/log/client-$m.log" "$(gl_dir "$m")"
    for ((i = 0; i < 200; i++)); do
      mountpoint -q "$(gl_dir "$m")" && stat "$(gl_dir "$m")/." > /dev/null 2>&1 && break
      sleep 0.05
    done
    mountpoint -q "$(gl_dir "$m")" || fail "machine $m's mount did not come up"
  done
  GL_MACHINES=$1
}

# The pid of machine $1's FUSE client.
gl_client_pid() { cat "$GL_DIR/client-$1.pid"; }

# The brick files of $1 are byte for byte the same on the three servers.
gl_expect_bricks_equal() {
  cmp -s "$(gl_brick 1)/$1" "$(gl_brick 2)/$1" && cmp -s "$(gl_brick 1)/$1" "$(gl_brick 3)/$1" ||
    fail "the bricks' copies of $1 differ: $(stat -c %s "$(gl_brick 1)/$1" "$(gl_brick 2)/$1" "$(gl_brick 3)/$1" | tr '\n' ' ')"
}

# Heals the volume and waits, at most a minute, until no entry is left to
# heal and the bricks' copies of file $1 are the same.
gl_heal() {
  local i
  for ((i = 0; i < 600; i++)); do
    ((i % 20 == 0)) && { gl_cli volume heal "$GL_VOLUME" > /dev/null 2>&1 || true; }
    if ! gl_cli volume heal "$GL_VOLUME" info 2> /dev/null | grep -q '^Number of entries: [1-9]' &&
      cmp -s "$(gl_brick 1)/$1" "$(gl_brick 2)/$1" && cmp -s "$(gl_brick 1)/$1" "$(gl_brick 3)/$1"; then
      return 0
    fi
    sleep 0.1
  done
  gl_cli volume heal "$GL_VOLUME" info >&2 || true
  fail "the volume did not heal"
}

# --- vimo on a machine, in tmux ----------------------------------------------

_gl_tmux() {
  local m=$1
  shift
  tmux -L "vimo-gl-$$-$m" -f /dev/null "$@"
}

# Starts vimo on machine $1, in its mount, in a tmux pane of 80x25. Its exit
# code goes to the bed's directory (exit.M), not to the mount.
gl_start() {
  local m=$1
  rm -f "$GL_DIR/exit.$m" "$GL_DIR/pid.$m"
  _gl_tmux "$m" kill-server 2> /dev/null || true
  _gl_tmux "$m" new-session -d -s vimo -x 80 -y 25 -c "$(gl_dir "$m")" \
    sh -c 'stty -g > "$1.stty-before"
      sh -c "echo \$\$ > \"\$1\"; exec \"\$0\"" "$0" "$2" 2> "$1.err"; echo $? > "$1.tmp"
      stty -g > "$1.stty-after"; mv "$1.tmp" "$1"; exec sleep 600' \
    "$GL_VIMO" "$GL_DIR/exit.$m" "$GL_DIR/pid.$m"
  local i
  for ((i = 0; i < 500; i++)); do
    [[ -s $GL_DIR/pid.$m ]] && return 0
    sleep 0.01
  done
  fail "vimo did not start on machine $m"
}
# The terminal modes on machine $1 after vimo's run are those before it.
gl_expect_modes_restored() {
  cmp -s "$GL_DIR/exit.$1.stty-before" "$GL_DIR/exit.$1.stty-after" ||
    fail "machine $1's terminal modes were not restored"
}

gl_screen() { _gl_tmux "$1" capture-pane -p -t vimo; }
gl_keys() {
  local m=$1
  shift
  _gl_tmux "$m" send-keys -t vimo "$@"
}
# The picture of machine $1's pane: its cells, colours and cursor.
_gl_picture() {
  _gl_tmux "$1" capture-pane -p -e -t vimo \; display-message -p -t vimo '#{cursor_x},#{cursor_y}'
}
# Waits until vimo on machine $1 has read $2 bytes more than when
# _e2e_mark_in last looked, waits for keys again and its picture stands
# still; at most $3 seconds (15: a save on the volume may be slow).
_gl_settle() { _e2e_settle "$GL_DIR/pid.$1" "$2" "${3:-15}" _gl_picture "$1"; }
# Types the line $2 on machine $1, then Enter, and waits until vimo has
# taken it and its answer is on the screen.
gl_line() {
  local bytes
  bytes=$(($(_e2e_bytes "$2") + 1))
  _e2e_mark_in "$GL_DIR/pid.$1"
  [[ -z $2 ]] || gl_keys "$1" -l -- "$2"
  gl_keys "$1" Enter
  _gl_settle "$1" "$bytes"
}
# Waits until vimo on machine $1 waits for keys and its picture stands still.
gl_settle() {
  _e2e_mark_in "$GL_DIR/pid.$1"
  _gl_settle "$1" 0
}
# Waits until machine $1's screen shows $2, at most $3 seconds (15).
gl_wait() {
  local m=$1 text=$2 limit=${3:-15} i
  for ((i = 0; i < limit * 20; i++)); do
    if gl_screen "$m" | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "'$text' did not appear on machine $m within $limit s"
}
# Waits for vimo on machine $1 to end, at most $2 seconds (15), and prints
# its exit code.
gl_wait_exit() {
  local m=$1 limit=${2:-15} i
  for ((i = 0; i < limit * 20; i++)); do
    if [[ -s $GL_DIR/exit.$m ]]; then
      cat "$GL_DIR/exit.$m"
      return 0
    fi
    sleep 0.05
  done
  fail "vimo on machine $m did not end within $limit s"
}
# Waits until machine $1's screen no longer shows $2, at most $3 seconds (15).
gl_wait_gone() {
  local m=$1 text=$2 limit=${3:-15} i
  for ((i = 0; i < limit * 20; i++)); do
    if ! gl_screen "$m" | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "'$text' stayed on machine $m for $limit s"
}
# Starts vimo on machine $1 and waits for the main menu.
gl_start_at_menu() {
  gl_start "$1"
  gl_wait "$1" "Indtast ønske:" 20
}
# Menu $2 on the card file $3 (without .dat; kort) on machine $1.
gl_open() {
  gl_keys "$1" "$2"
  gl_wait "$1" "Indtast filnavn < max 8 karakterer >:"
  gl_line "$1" "${3:-kort}"
}
# Adds one card on machine $1 with menu 2's entry form open; $6 answers
# "Flere tilføjelser?".
gl_add_card() {
  local m=$1 field
  for field in "$2" "$3" "$4" "$5"; do gl_line "$m" "$field"; done
  gl_wait "$m" "Flere tilføjelser?  j/n:"
  gl_line "$m" "$6"
}
# Ends vimo on machine $1 with menu 8 and checks that it ended with 0.
gl_quit() {
  gl_keys "$1" 8
  [[ $(gl_wait_exit "$1") == 0 ]] || fail "vimo on machine $1 did not end with 0"
}

# --- Files ------------------------------------------------------------------

# Writes a complete design (yellow on blue, Danish menu texts, the field
# labels $1..$4 or Navn Adresse By Telefon) into directory $5 (machine 1's).
gl_design() {
  local dir=${5:-$(gl_dir 1)} d=$GL_DIR/design
  mkdir -p "$d"
  e2e_design_files_in "$d" 1 14 "VIMO KARTOTEK" "HOVEDMENU" \
    "Opret kartotek" "Tilføj kort" "Vis kort" "Find og ret" "Udskriv" "Sortér" "Udtag" "Slut" \
    "${1:-Navn}" "${2:-Adresse}" "${3:-By}" "${4:-Telefon}"
  cp "$d"/design.00? "$dir/"
}

# The names of the cards of card file $1, one a line, as vimo-csv exports
# them (the first field), in the file's order.
gl_card_names() { "$GL_CSV" export "$1" | tail -n +2 | cut -d, -f1; }
