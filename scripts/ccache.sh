# Sourced by the build scripts after they set $root: every configure uses ccache
# when it is installed. The cache is the project's own, below the user's cache
# folder, and paths below the checkout are hashed relative to it, so clones in
# different folders (and the sanitizer trees of one clone) share their objects.
vela_compiler_launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR="${VELA_CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vela-eq-iris/ccache}"
    export CCACHE_BASEDIR="$root"
    # The debug information of a sanitizer build names the build folder; it
    # may differ between clones without making the objects different.
    export CCACHE_NOHASHDIR=1
    # Needed for objects compiled with a precompiled header to be cached.
    export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
    vela_compiler_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
