# Sourced by the project's commands: installs the Debian packages named as arguments that are not
# installed yet (as root, on Debian 12), quietly; fails with a message when it cannot.
#   source tools/packages.sh; vesk_install_packages PACKAGE...
vesk_install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq \
    && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null \
    || { echo "Could not install: ${missing[*]}" >&2; return 1; }
}
