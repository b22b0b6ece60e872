#!/usr/bin/env bash
# The suite as installed: `cmake --install` into a scratch DESTDIR, checked by the desktop's own
# validators, and the installed programs run from there. One case per CTest test:
#
#   installed.sh install ROOT BUILD_DIR     installs BUILD_DIR into ROOT (DESTDIR) with prefix /usr
#   installed.sh files ROOT SOURCE_DIR      exactly the programs, desktop entries, icons, metainfo
#   installed.sh validators ROOT            desktop-file-validate and appstreamcli accept them
#   installed.sh command-line ROOT VERSION  --help, --version, and nothing else on the command line
#   installed.sh recorder ROOT              the installed recorder starts veskSRec from its own
#                                           folder and records into the user's music folder
set -uo pipefail

programs=(Veskrecorder veskSRec Veskcodecs)
ids=(org.vesk.Veskrecorder org.vesk.veskSRec org.vesk.Veskcodecs)
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

case_install() {
  local root=$1 build=$2
  rm -rf "$root"
  DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
}

case_files() {
  local root=$1 source=$2 i expected
  expected=$(
    for i in "${!programs[@]}"; do
      echo "usr/bin/${programs[i]}"
      echo "usr/share/applications/${ids[i]}.desktop"
      echo "usr/share/icons/hicolor/scalable/apps/${ids[i]}.svg"
      echo "usr/share/metainfo/${ids[i]}.metainfo.xml"
    done | sort
  )
  local found
  found=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
  [[ $found == "$expected" ]] || fail "the installation holds:"$'\n'"$found"$'\n'"expected:"$'\n'"$expected"
  for i in "${!programs[@]}"; do
    [[ -x $root/usr/bin/${programs[i]} ]] || fail "${programs[i]} is not executable"
    cmp -s "$root/usr/share/icons/hicolor/scalable/apps/${ids[i]}.svg" \
      "$source/desktop/icons/${ids[i]}.svg" || fail "the icon of ${programs[i]} is not its drawing"
  done
}

case_validators() {
  local root=$1 i entry output
  for i in "${!programs[@]}"; do
    entry=$root/usr/share/applications/${ids[i]}.desktop
    # Warnings and hints count too.
    output=$(desktop-file-validate "$entry" 2>&1) && [[ -z $output ]] \
      || fail "desktop-file-validate ${ids[i]}.desktop: $output"
    output=$(appstreamcli validate --no-net "$root/usr/share/metainfo/${ids[i]}.metainfo.xml" 2>&1) \
      || fail "appstreamcli validate ${ids[i]}.metainfo.xml: $output"
    # The entry starts the installed program and shows the installed icon.
    grep -qx "Exec=${programs[i]}" "$entry" || fail "${ids[i]}.desktop does not start ${programs[i]}"
    grep -qx "Icon=${ids[i]}" "$entry" || fail "${ids[i]}.desktop does not show ${ids[i]}.svg"
  done
  # Across the tree: each metainfo's launchable is an installed desktop entry.
  output=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $output"
}

case_command_line() {
  local root=$1 version=$2 i output
  for i in "${!programs[@]}"; do
    local program=${programs[i]} path=$root/usr/bin/${programs[i]}
    # Help and version are answered without a display.
    for option in --version -v; do
      output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$path" "$option" 2>&1) \
        && [[ $output =~ ^[A-Za-z]+\ ${version//./\\.}$ ]] \
        || fail "$program $option printed: $output"
    done
    # The version names the application as X11 window classes do, by which a desktop entry's
    # StartupWMClass matches the program's windows.
    grep -qx "StartupWMClass=${output% *}" "$root/usr/share/applications/${ids[i]}.desktop" \
      || fail "${ids[i]}.desktop does not match the windows of ${output% *}"
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$path" --help 2>&1) \
      && [[ $output == *"Usage: $path"* && $output == *--version* ]] \
      || fail "$program --help printed: $output"
    # Qt's own options stay Qt's.
    output=$(QT_QPA_PLATFORM=offscreen "$path" -platform offscreen --help-all 2>&1) \
      && [[ $output == *-platform* ]] || fail "$program -platform offscreen --help-all: $output"
    # Anything else is refused with a message, before a window opens.
    output=$(QT_QPA_PLATFORM=offscreen timeout 20 "$path" --frobnicate 2>&1)
    [[ $? == 1 && $output == *"Unknown option 'frobnicate'."* ]] \
      || fail "$program --frobnicate: $output"
    output=$(QT_QPA_PLATFORM=offscreen timeout 20 "$path" take.wav 2>&1)
    [[ $? == 1 && $output == *"Unexpected argument 'take.wav'"* ]] \
      || fail "$program take.wav: $output"
  done
}

# The process ids of the programs running from this file.
pids_of() {
  local process
  for process in /proc/[0-9]*; do
    [[ $(readlink "$process/exe" 2>/dev/null) == "$1" ]] && echo "${process#/proc/}"
  done
}

# Every file of the installation with its size and time.
listing() {
  (cd "$1" && find . -printf '%p %s %T@\n' | sort)
}

# Stops what case_recorder started (by process id) and removes its files.
recorder_root= recorder_scratch=
stop_recorder_case() {
  local pid
  for pid in $(pids_of "$recorder_root/usr/bin/veskSRec") $(pids_of "$recorder_root/usr/bin/Veskrecorder"); do
    kill "$pid" 2>/dev/null
  done
  rm -rf "$recorder_scratch"
}

case_recorder() {
  local root scratch
  root=$(realpath "$1")
  scratch=$(mktemp -d "${VESK_TEST_TMP:-/tmp}/installed-recorder.XXXXXX")
  recorder_root=$root recorder_scratch=$scratch
  trap stop_recorder_case EXIT
  local companions=()

  # A home whose user-dirs file names the music folder.
  local home=$scratch/home music=$scratch/home/Aufnahmen
  mkdir -p "$home/.config" "$scratch/work"
  echo 'XDG_MUSIC_DIR="$HOME/Aufnahmen"' >"$home/.config/user-dirs.dirs"
  local before
  before=$(listing "$root")
  export HOME=$home QT_QPA_PLATFORM=offscreen
  unset XDG_CONFIG_HOME

  # Started as a menu would start it: it starts the installed veskSRec from its own folder.
  (cd "$scratch/work" && exec "$root/usr/bin/Veskrecorder") &
  local recorder=$! tries
  for tries in $(seq 300); do
    mapfile -t companions < <(pids_of "$root/usr/bin/veskSRec")
    ((${#companions[@]})) && break
    sleep 0.1
  done
  ((${#companions[@]})) || fail "the installed recorder did not start $root/usr/bin/veskSRec"
  kill -TERM "$recorder"
  wait "$recorder" || fail "the recorder ended with status $? on SIGTERM"
  [[ -f $scratch/work/levels.wav ]] || fail "monitoring did not write levels.wav where it was started"

  # A recording: the photographing mode's "recording" page clicks the record picture, records
  # for the delay and closes the window, which completes the file.
  VESK_SCREENSHOT=$scratch/recording.png VESK_SCREENSHOT_PAGE=recording VESK_SCREENSHOT_DELAY=3000 \
    timeout 60 "$root/usr/bin/Veskrecorder" || fail "the recording run ended with status $?"
  local takes=("$music"/*.wav)
  if [[ ${#takes[@]} == 1 && -f ${takes[0]} ]]; then
    local seconds
    seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "${takes[0]}")
    awk -v s="$seconds" 'BEGIN { exit !(s >= 1 && s <= 4) }' \
      || fail "the recording ${takes[0]} lasts $seconds s, not about 3 s"
  else
    fail "no single recording in the music folder $music: $(ls -A "$music" 2>&1)"
  fi

  [[ $(listing "$root") == "$before" ]] || fail "the installation changed:"$'\n'"$(diff <(echo "$before") <(listing "$root"))"
}

command=${1:-}
shift || true
case $command in
  install | files | validators | recorder) "case_$command" "$@" ;;
  command-line) case_command_line "$@" ;;
  *) echo "usage: $0 install|files|validators|command-line|recorder ROOT ..." >&2; exit 2 ;;
esac
((failures == 0))
