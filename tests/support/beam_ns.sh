# The start of the beam drivers and the beam programs' fixed paths inside
# their private namespaces: sourced first, with the driver's own arguments,
# never run.
#
#   source "$(dirname "$0")/../../tests/support/beam_ns.sh" || exit 1
#
# The first run re-executes the driver in private mount, network and pid
# namespaces (every process a run starts ends with it); then the private
# /tmp keeps the driver's arguments, and checks.sh is loaded. Sets $top,
# the checkout.
#
#   beam_ns_setup BEAMSCAN   loopback up; /etc/obex a tree of recording
#                            handlers (an overlay on /etc); the IrDA switch
#                            /proc/sys/net/irda/discovery a plain file; a
#                            "beamscan" first on PATH that logs its value
#                            to /tmp/beamscan.log and runs BEAMSCAN
#
#   "${obex_peer[@]}" ARGS...  runs tests/support/obex_peer.py ARGS... (an
#                            array, so that $! of a peer started with & is
#                            the peer's own)
#
# Every handler appends "<argv0> <args>" to /tmp/handlers.log (or to
# $HANDLERS_LOG, when the server that starts it has that set); the palm
# and ext handlers stay 1 s, so a test sees that the server waited for
# them.
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$top/tests/private-ns.sh" || exit 1
private_ns_enter -m -n -p -f --mount-proc -- "$@"
shift # the --inside marker
private_ns_tmp "$@"
source "$top/tests/checks.sh" || exit 1
obex_peer=(python3 "$top/tests/support/obex_peer.py")

beam_ns_setup() {
  local beamscan=$1 h
  private_ns_here
  ip link set lo up || exit 1
  private_ns_overlay /etc
  rm -rf /etc/obex
  mkdir -p /etc/obex/palm /etc/obex/ext || exit 1
  for h in palm/746f646f ext/vcf default_handle transfer_broken; do
    {
      echo '#!/bin/sh'
      echo 'log=${HANDLERS_LOG:-/tmp/handlers.log}'
      echo 'echo "$(basename "$0") $*" >>$log'
      case $h in palm/* | ext/*) echo 'sleep 1; echo "end $(basename "$0")" >>$log' ;; esac
    } >"/etc/obex/$h"
    chmod 755 "/etc/obex/$h"
  done
  # no IrDA in this kernel: a tmpfs stands in for the sysctl folder
  mount -t tmpfs -o mode=755 tmpfs /proc/sys/net || exit 1
  mkdir /proc/sys/net/irda && printf 0 >/proc/sys/net/irda/discovery || exit 1
  mkdir -p /tmp/bin
  {
    echo '#!/bin/sh'
    echo 'echo "$1" >>/tmp/beamscan.log'
    echo "exec '$beamscan' \"\$@\""
  } >/tmp/bin/beamscan
  chmod 755 /tmp/bin/beamscan
  export PATH=/tmp/bin:$PATH
}

# wait_for_line FILE TEXT [SECONDS]: waits until FILE holds a line TEXT.
wait_for_line() {
  local i
  for ((i = 0; i < ${3:-10} * 10; i++)); do
    grep -qxF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
