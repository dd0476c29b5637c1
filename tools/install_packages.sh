# Sourced by run.sh and test.sh: installs the Debian packages given as arguments
# that are not installed yet (one apt-get update, only when something is missing).
kv_install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
}

# Packages the program needs to build and run.
KV_BUILD_PACKAGES=(g++ cmake make pkg-config libwxgtk3.2-dev libgl1-mesa-dev libglu1-mesa-dev
                   libgl1-mesa-dri gettext python3)
