# Shared by scripts/run, scripts/test and the other scripts: installs what the build needs
# (Debian packages by name) and configures and builds one build folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What building and starting the three programs needs: scripts/run installs these alone.
PACKAGES=(
    cmake ninja-build g++ pkg-config
    # Qt 6 (Qt6::Gui's CMake files ask for OpenGL's development files), and xcb, through which
    # the programs follow the window manager's frames (platform/CMakeLists.txt).
    qt6-base-dev libgl-dev libxcb1-dev
    # The face of the program's texts whose font names none (common/qtfontcolor.h); with no other
    # face installed it is also fontconfig's sans-serif.
    fonts-dejavu-core
)

# What the tests, the benchmarks, scripts/gallery and scripts/realx-wms need besides; scripts/test
# installs both lists.
TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # The sanitizer build and the fuzz targets (scripts/fuzz) with clang and its runtimes.
    clang libclang-rt-14-dev
    # The real-X tests' X server and the tools that drive it (tests/support/xsession.h).
    xvfb xauth xdotool openbox x11-utils
    # The window managers of the common desktops that the real-X place test runs under besides
    # openbox (mutter and xfwm4 each with a D-Bus session bus of their own).
    mutter xfwm4 icewm dbus-daemon
    # localedef for the tests under a locale with a decimal comma (tests/support/commalocale.h).
    locales
    # pdftoppm for the printing tests' pages (tests/tools/test_printing.cpp).
    poppler-utils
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

# install_test_packages: both lists, for the scripts that build and run the tests.
install_test_packages() {
    install_packages "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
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

# configure_tree <build folder> [cmake arguments...]
configure_tree() {
    cmake -S "$ROOT" -B "$1" -G Ninja "${@:2}" >/dev/null
}

# build_tests <build folder> <target...> [-- cmake arguments...]: configures the folder with the
# tests (scripts/run leaves a folder it configured without them) and builds the named targets.
build_tests() {
    local dir="$1" targets=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    configure_tree "$dir" -DPQ_TESTS=ON "$@"
    cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
}

# build_tree <build folder> [extra cmake arguments...]: everything, the tests among it.
build_tree() {
    build_tests "$1" all -- "${@:2}"
}

# build_programs <build folder>: only the three programs and the data files beside them. A
# folder configured before keeps its options (scripts/test shares it and sets its own); a new
# one is configured without the tests and benchmarks, whose libraries scripts/run does not
# install.
build_programs() {
    local dir="$1" fresh=()
    [ -f "$dir/CMakeCache.txt" ] || fresh=(-DPQ_TESTS=OFF -DPQ_BENCHMARKS=OFF)
    configure_tree "$dir" "${fresh[@]}"
    cmake --build "$dir" --parallel "$(nproc)" --target PQ6110K PQ7720L flash pq_data
}
