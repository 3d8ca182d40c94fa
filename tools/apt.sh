# shellcheck shell=sh
# Installing Debian packages from the project's scripts: as root, or through
# sudo. Source it, then `qv_apt_install PACKAGE...` (updates the package lists
# once per script run).

qv_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "need root (or sudo) to install: $*" >&2
        return 1
    fi
}

qv_apt_install() {
    if [ -z "${_qv_apt_updated:-}" ]; then
        qv_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null || return 1
        _qv_apt_updated=1
    fi
    qv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@" >/dev/null
}
