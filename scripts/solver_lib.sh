# Sourced by the scripts that run solve_file: what they share. Needs root (the checkout) set.

# take_problem FILE.cp N: the leading arguments of a one-problem script into file (an absolute
# path) and number; a missing or wrong one prints usage (or names the missing file) and exits 2.
take_problem() {
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  [ -f "$1" ] || { echo "no problem file $1" >&2; exit 2; }
  [[ $2 =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
  file=$(realpath "$1")
  number=$2
}

# find_solver DIR TYPE: solver = SOLVE_FILE as an absolute path, else the solve_file of build
# folder DIR of the checkout, built first (build type TYPE) when needed.
find_solver() {
  solver=${SOLVE_FILE:-}
  if [ -z "$solver" ]; then
    "$root/scripts/build.sh" "$root/$1" --target solve_file -DCMAKE_BUILD_TYPE="$2" -DVELMORA_BENCH=OFF >/dev/null
    solver="$root/$1/solve_file"
  fi
  [ -x "$solver" ] || { echo "no solve_file at $solver" >&2; exit 2; }
  solver=$(realpath "$solver")
}
