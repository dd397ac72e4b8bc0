# The start of network's namespace drivers, sourced first with the driver's
# own arguments: the first run re-executes the driver in private mount,
# network and pid namespaces (so every process a run starts, pppd stand-ins
# and chat included, ends with it), then it checks that the loopback is
# fresh and puts the private /tmp in place. Sets $here.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../../tests/private-ns.sh" || exit 1
source "$here/../../../tests/checks.sh" || exit 1
private_ns_enter -m -n -p -f --mount-proc -- "$@"
shift # the --inside marker
[ "$(ip -o link show | wc -l)" = 1 ] || fatal "not in a fresh network namespace"
private_ns_tmp "$@"
