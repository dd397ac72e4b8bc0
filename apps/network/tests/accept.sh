#!/bin/bash
# network end to end: sets up private mount and network namespaces in
# which /usr/sbin/pppd is the stand-in (tun link ppp0, peer 10.0.0.2),
# /tmp, /etc and /run (the locks and pid files) are the namespace's own,
# then runs accept_run.sh there on an Xvfb of the namespace's own: its
# socket lives in private_ns_tmp's own /tmp/.X11-unix, so no other test's
# server can take its place.
# Usage: accept.sh XVFB_RUN NETWORK SOLOEXEC PROBE STANDIN PARTNER
source "$(dirname "$0")/ns.sh" || exit 1
xvfb=$1 network=$2 solo=$3 probe=$4 standin=$5 partner=$6
private_ns_overlay /etc /usr/sbin
mount -t tmpfs -o mode=755 tmpfs /run || fatal "private /run"
mkdir -p /run/lock /tmp/standin /tmp/bin
mount --bind "$standin" /usr/sbin/pppd || fatal "stand-in pppd"
rm -rf /etc/ppp
mkdir -p /etc/ppp/peers /etc/ppp/chatscripts /etc/ppp/resolv
ip link set lo up && ip addr add 10.0.0.2/32 dev lo || fatal "peer address"
unset DISPLAY
# Not exec: the server's parent must stand below pid 1 of this namespace for
# private_ns_own_xvfb to know it.
bash "$xvfb" bash "$here/accept_run.sh" "$network" "$solo" "$probe" "$partner"
