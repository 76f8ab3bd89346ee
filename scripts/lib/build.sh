# Sourced by the scripts that build: ccache when the machine has it (a
# preset cannot ask), and the configure-and-build of one preset of
# CMakePresets.json. The caller sets `here` to the source folder.

veltra_launcher=()
if command -v ccache >/dev/null; then
  veltra_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# At most two compile jobs: more only make a small machine swap.
veltra_jobs() {
  local jobs
  jobs=$(nproc)
  [ "$jobs" -gt 2 ] && jobs=2
  echo "$jobs"
}

# build_preset PRESET TARGET...: builds the targets in build/PRESET (every
# preset's folder) and sets `build` to that folder. Configures only the first
# time; later runs only rebuild what changed.
build_preset() {
  local preset=$1 t
  shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  build="$here/build/$preset"
  if [ ! -f "$build/build.ninja" ]; then
    (cd "$here" && cmake --preset "$preset" "${veltra_launcher[@]}" >/dev/null)
  fi
  (cd "$here" && cmake --build --preset "$preset" -j "$(veltra_jobs)" "${targets[@]}")
}
