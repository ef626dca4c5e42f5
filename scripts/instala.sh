# Sourced by the scripts that need Debian packages: instala_o_que_falta PACKAGE... installs those
# that are not installed yet (apt-get, as root or through sudo).
instala_o_que_falta() {
    local p sudo=""
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "all installed"
        return
    fi
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
