# Shared by scripts/run and scripts/test: install what is missing, configure, build.
set -euo pipefail

# Paths are absolute whatever the working folder (and through a symbolic link to a script); a relative
# SONNAMBULO_BUILD_DIR is taken from the folder the command was started in.
ROOT="$(cd -- "$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")")/.." >/dev/null && pwd)"
BUILD_DIR="$(realpath -m -- "${SONNAMBULO_BUILD_DIR:-$ROOT/build}")"
JOBS="${SONNAMBULO_JOBS:-$(nproc)}"

# Every package is named: they are installed without recommends, and CMake's Qt packages need some
# that are only recommended (Qt6Charts needs Qt6OpenGL's CMake files, Qt6Gui looks for XKB).
PACKAGES=(
    # compiler, build tools
    build-essential cmake ninja-build pkg-config
    # Qt: Gui, Widgets, Test, Charts, Svg and what their CMake packages look for
    qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
    # the platform plugins that start the application on a display (xcb, wayland) and off screen
    qt6-qpa-plugins qt6-wayland
    # tests, benchmarks, the fast engine's threads
    libgtest-dev libgmock-dev libbenchmark-dev libtbb-dev
    # PNG encoding of the large area maps, compressed simulator files
    zlib1g-dev
    # the streaming XML parser of the simulator files
    libexpat1-dev
    # the distributions of the comparison of alternatives (Boost.Math, header-only, and the Boost
    # headers' CMake package)
    libboost-dev libboost-math-dev
    # text in the pictures, a virtual display, the compressed samples of the benchmarks
    fonts-liberation fontconfig xvfb xauth xz-utils
)

# The fuzz harnesses (tests/fuzz/run): clang and its runtime libraries (libFuzzer, the sanitizers).
FUZZ_PACKAGES=(clang libclang-rt-dev)

# The one-node cluster of tests/slurm/run: the Slurm daemons and clients, and MUNGE, their
# authentication.
SLURM_PACKAGES=(slurm-wlm munge)

# Installs those of the given packages (by default PACKAGES) that are missing.
install_missing_packages() {
    [ "$#" -gt 0 ] || set -- "${PACKAGES[@]}"
    local missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        export DEBIAN_FRONTEND=noninteractive
        $sudo apt-get update -qq
        $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
    fi
}

configure_and_build() {
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >&2
    fi
    cmake --build "$BUILD_DIR" --parallel "$JOBS" >&2
}
