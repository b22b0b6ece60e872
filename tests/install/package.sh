#!/usr/bin/env bash
# The Debian package: built with CPack from a build tree, its dependencies those of the shared
# libraries the programs link, installed with dpkg into a scratch root and removed again.
#
#   package.sh BUILD_DIR SCRATCH VERSION
set -uo pipefail
build=$1 scratch=$2 version=$3

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log" >&2; echo "FAILED: cpack -G DEB" >&2; exit 1; }
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAILED: cpack made ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == vesk ]] || fail "the package is not named vesk"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"

# Each shared library the recorder links comes from a package the package depends on, as
# dpkg-shlibdeps works it out on this machine.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
contents=$scratch/contents
dpkg-deb -x "$deb" "$contents"
for library in libQt6Widgets libQt6Svg libpulse.so libavcodec libswresample; do
  path=$(ldd "$contents/usr/bin/Veskrecorder" | awk -v l="$library" 'index($1, l) == 1 { print $3 }')
  [[ -n $path ]] || { fail "the recorder does not link $library"; continue; }
  owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null | cut -d: -f1)
  [[ -n $owner ]] || owner=$(dpkg -S "$path" | cut -d: -f1)
  [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] \
    || fail "$library comes from $owner, which the package does not depend on"
done
# Shipped stripped: no debugging sections.
for program in Veskrecorder veskSRec Veskcodecs; do
  file "$contents/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done

# Installed into an empty root (whose package database knows none of the dependencies), then
# removed: dpkg puts every file in place and takes each away again.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root -i "$deb" >"$scratch/dpkg.log" 2>&1 \
  || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i"; }
for file in usr/bin/Veskrecorder usr/bin/veskSRec usr/bin/Veskcodecs \
  usr/share/applications/org.vesk.Veskrecorder.desktop \
  usr/share/icons/hicolor/scalable/apps/org.vesk.Veskrecorder.svg \
  usr/share/metainfo/org.vesk.Veskrecorder.metainfo.xml; do
  [[ -f $root/$file ]] || fail "dpkg did not install /$file"
done
output=$(env -u DISPLAY "$root/usr/bin/Veskrecorder" --version 2>&1)
[[ $output == "Veskrecorder $version" ]] || fail "the packaged recorder's --version printed: $output"
dpkg --root="$root" --log=/dev/null --force-not-root -r vesk >>"$scratch/dpkg.log" 2>&1 \
  || { cat "$scratch/dpkg.log" >&2; fail "dpkg -r"; }
left=$(cd "$root" && find usr -type f 2>/dev/null)
[[ -z $left ]] || fail "dpkg -r left: $left"

((failures == 0))
