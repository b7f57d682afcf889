# Shared by scripts/run and scripts/test: installs what the build needs (Debian packages by
# name) and configures and builds one build folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev libxcb1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool openbox x11-utils
    # The window managers of the common desktops that the real-X place test runs under besides
    # openbox (mutter and xfwm4 each with a D-Bus session bus of their own).
    mutter xfwm4 icewm dbus-daemon
    locales
    poppler-utils
    # The face of the program's texts whose font names none (common/qtfontcolor.h).
    fonts-dejavu-core
    # The other default faces of common desktops, for the tests' rows under each
    # (tests/support/desktopfaces.h).
    fonts-liberation2 fonts-noto-core fonts-cantarell
)

# Only CI's shorter build (scripts/test --ci) uses these.
CI_PACKAGES=(mold)

# install_packages [package...]: the named packages, by default PACKAGES.
install_packages() {
    local wanted=("$@")
    [ ${#wanted[@]} -gt 0 ] || wanted=("${PACKAGES[@]}")
    local missing=()
    for p in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# use_compiler <build folder> <cc> <c++>: builds in the folder with the named compilers (empty:
# CC and CXX as the user set them, else the system's default); a folder configured with another
# C++ compiler is removed first, since CMake cannot change the compiler of a configured folder.
use_compiler() {
    local dir="$1" cc="$2" cxx="$3"
    if [ -n "$cxx" ]; then export CC="$cc" CXX="$cxx"; fi
    local want="${CXX:-c++}"
    if [ -f "$dir/CMakeCache.txt" ]; then
        local have
        have=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
        if [ "$(basename "$have")" != "$(basename "$want")" ]; then
            echo "Reconfiguring $dir for $want"
            rm -rf "$dir"
        fi
    fi
}

# build_tree <build folder> [extra cmake arguments...]
build_tree() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

# build_programs <build folder>: only the three programs and the data files beside them, with
# the folder's options as they are (scripts/test shares the folder and sets its own).
build_programs() {
    local dir="$1"
    cmake -S "$ROOT" -B "$dir" -G Ninja >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" --target PQ6110K PQ7720L flash pq_data
}
