# Debian packages the project needs, by purpose. Sourced by the set-up scripts.
# Building the module, the host and the command line (the win32 layer draws with FreeType
# and libpng, the host's pictures and the offset plot with cairo; glTF files through
# tinygltf; the command line through CLI11):
# The preview page's engine is engine/ compiled to WebAssembly by clang against Debian's
# wasm32 C and C++ libraries, linked by lld's wasm-ld:
BUILD_PACKAGES="cmake make g++ nlohmann-json3-dev libtinygltf-dev libcli11-dev libpng-dev libfreetype-dev libcairo2-dev pkg-config fonts-dejavu-core clang lld wasi-libc libc++-14-dev-wasm32 libclang-rt-14-dev-wasm32"
# Running the test suite on top of that (tests, benchmarks, fuzzers, sanitizer runtimes,
# the format check, the browser that opens the preview page, the validator that checks
# scene files against their JSON Schema):
TEST_PACKAGES="googletest libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev valgrind chromium python3-jsonschema"
# Node.js and npm, which build the preview page (both set-up commands need them): the
# machine's own when `node` and `npm` are on the PATH, else Debian's (ensure_node).
NODE_PACKAGES="nodejs npm"
# The Windows build and its test run (scripts/test.d/windows.sh): the mingw-w64 cross
# compiler (POSIX threads variant, for GoogleTest), GoogleTest's sources, the header-only
# JSON, glTF and command-line libraries the host and the command use, Wine with its own
# fonts, and a virtual X display for it.
WINDOWS_PACKAGES="cmake make g++-mingw-w64-x86-64-posix googletest nlohmann-json3-dev libtinygltf-dev libcli11-dev wine wine64 fonts-wine xvfb xauth"
# Building the Windows DLL and command alone (scripts/build_windows): the cross compiler
# and the header-only libraries.
WINDOWS_BUILD_PACKAGES="cmake make g++-mingw-w64-x86-64-posix nlohmann-json3-dev libtinygltf-dev libcli11-dev"

# Installs the packages of the list that are missing. As root it installs them; otherwise
# it prints the command to run and fails.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing Debian packages. Run:"
        echo "  sudo apt-get install -y ${missing[*]}"
        return 1
    fi
}

# Installs Node.js and npm from Debian unless both commands are there already (a Node.js
# of another origin brings its own npm, which Debian's npm package would clash with).
ensure_node() {
    if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
        return 0
    fi
    ensure_packages $NODE_PACKAGES
}
