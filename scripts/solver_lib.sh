# Sourced by the scripts that run solve_file: what they share. Needs root (the checkout) set.

# print_help: the script's head comment, from its second line to the first that is not one.
print_help() {
  awk 'NR > 1 { if (!/^#/) exit; print }' "$0"
}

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

# take_options NAMES ARGS...: the options after FILE.cp N of a one-problem script, those NAMES
# lists (of threads levels all top freq step match keep), into the variables of those names, whose
# defaults the script sets first: --all into the array all, --threads T (0 too), --top K,
# --levels L, --freq F and --step MS as numbers, --match REGEX and --keep DIR as texts. -h or --help prints
# the script's head comment; a wrong value or another option prints usage and exits 2.
take_options() {
  local names=" $1 " name
  shift
  while [ $# -gt 0 ]; do
    case $1 in -h|--help) print_help; exit 0 ;; esac
    name=${1#--}
    [[ $1 == --* && $names == *" $name "* ]] || { echo "$usage" >&2; exit 2; }
    if [ "$name" = all ]; then
      all=(--all)
      shift
      continue
    fi
    case $name in
      threads) [[ ${2:-} =~ ^[0-9]+$ ]] ;;
      levels|top|freq|step) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] ;;
      *) [ -n "${2:-}" ] ;;
    esac || { echo "$usage" >&2; exit 2; }
    printf -v "$name" '%s' "$2"
    shift 2
  done
}
