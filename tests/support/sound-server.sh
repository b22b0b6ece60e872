#!/usr/bin/env bash
# The sound server for the tests that need one (CTest label "sound").
#
#   source tests/support/sound-server.sh; vesk_start_sound_server; ...; vesk_stop_sound_server
#   tests/support/sound-server.sh COMMAND [ARG...]     runs COMMAND with a server, then stops it
#
# When no server is reachable, starts a private PulseAudio daemon in a fresh 0700 folder: a null
# sink "out" at 48 kHz as the default output, its monitor "out.monitor" as the default input (what
# is played can be recorded back), and a null source described "Microphone". The tests find it
# through PULSE_SERVER. It is stopped by its process id. A server that was already reachable is
# used as it is and left alone.

vesk_sound_server_pid=
vesk_sound_server_dir=

vesk_start_sound_server() {
  if pactl info >/dev/null 2>&1; then
    echo "Sound tests use the running sound server."
    return 0
  fi
  vesk_sound_server_dir=$(mktemp -d "${TMPDIR:-/tmp}/vesk-sound.XXXXXX") || return 1
  chmod 700 "$vesk_sound_server_dir"
  local socket="$vesk_sound_server_dir/native"
  cat >"$vesk_sound_server_dir/test.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$socket
load-module module-null-sink sink_name=out rate=48000
load-module module-null-source source_name=mic description=Microphone
set-default-sink out
set-default-source out.monitor
PA
  # As root the daemon wants a runtime folder of its own; HOME keeps its state files there too.
  HOME="$vesk_sound_server_dir" XDG_RUNTIME_DIR="$vesk_sound_server_dir" \
    pulseaudio -n -F "$vesk_sound_server_dir/test.pa" --daemonize=no --exit-idle-time=-1 \
    --realtime=no --high-priority=no --log-target=file:"$vesk_sound_server_dir/log" \
    >/dev/null 2>&1 &
  vesk_sound_server_pid=$!
  export PULSE_SERVER="unix:$socket"
  local tries
  for tries in $(seq 50); do
    pactl info >/dev/null 2>&1 && { echo "Started a private sound server ($PULSE_SERVER)."; return 0; }
    kill -0 "$vesk_sound_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Could not start the private sound server:" >&2
  cat "$vesk_sound_server_dir/log" >&2 2>/dev/null
  vesk_stop_sound_server
  return 1
}

vesk_stop_sound_server() {
  if [[ -n $vesk_sound_server_pid ]]; then
    kill "$vesk_sound_server_pid" 2>/dev/null
    wait "$vesk_sound_server_pid" 2>/dev/null
    vesk_sound_server_pid=
    unset PULSE_SERVER
  fi
  if [[ -n $vesk_sound_server_dir ]]; then
    rm -rf "$vesk_sound_server_dir"
    vesk_sound_server_dir=
  fi
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  (($#)) || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
  vesk_start_sound_server || exit 1
  trap vesk_stop_sound_server EXIT
  trap 'exit 130' INT TERM
  "$@"
  exit $?
fi
