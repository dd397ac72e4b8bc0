#!/bin/bash
# The generated pppd files against the real pppd and chat, inside private
# mount and network namespaces: /etc is an overlay, /dev holds only
# /dev/null (bound also as /dev/ttyS0 and /dev/ircomm) and a pts instance
# of its own. Every options file must pass pppd's own option check
# ("pppd call network dryrun" exits 2 on an option error and 4 once the
# options are accepted and it finds no PPP in this kernel); the chat
# scripts run for real against a fake modem on a socat pty pair.
# Usage: ppp_check.sh NETWORK_PPP_WRITE FAKE_MODEM
source "$(dirname "$0")/ns.sh" || exit 1
writer=$1 modem=$2
private_ns_overlay /etc
private_ns_dev pts
for d in /dev/ttyS0 /dev/ircomm; do
  touch "$d" && mount --bind /dev/null "$d" || fatal "stand-in $d"
done
rm -rf /etc/ppp
mkdir -p /etc/ppp/peers /etc/ppp/chatscripts /etc/ppp/resolv
: >/etc/ppp/options
work_dir
p=$work/profile
path_command fake-modem /usr/bin/python3 "$modem"

profile() { printf '%s\n' "$@" >"$p"; }
dryrun() { /usr/sbin/pppd call network dryrun >"$work/pppd.out" 2>&1; echo $?; }

# --- pppd accepts every options file.
while IFS='|' read -r what lines; do
  eval "profile $lines"
  "$writer" "$p" >"$work/w.out" || { fail "$what: not written: $(cat "$work/w.out")"; continue; }
  rc=$(dryrun)
  expect "$rc" 4 "pppd accepts: $what$([ "$rc" = 4 ] || echo "; $(cat "$work/pppd.out")")"
done <<'TABLE'
direct serial line|device_type=SERIAL_DIRECT
modem with all options|device_type=SERIAL_MODEM username=ann password=pw dnstype=DYNAMIC header_compression=NO default_gateway=YES speed=115200 flow_control=CRTSCTS
IrDA modem, local and remote address|device_type=IRCOMM_MODEM ip=10.0.0.255 assign_remote=1 flow_control=XONXOFF speed=57600
old IrDA spelling, local address only|device_type=IRCOM_MODEM ip=192.168.1.5 assign_remote=0 flow_control=CDTRCTS
IrDA direct, static name servers|device_type=IRCOMM_DIRECT dnstype=STATIC dns1=10.1.1.1 dns2=10.1.1.2 ip=10.2.0.1
password without a user name|device_type=SERIAL_DIRECT password=pw
user name with blanks and quotes|device_type=SERIAL_MODEM 'username=a b"c'"'"'d\\e' 'password=p w'
user name with a hash|device_type=SERIAL_DIRECT 'username=#joe'
TABLE

# An option error is still caught by the check itself.
printf 'noauth\nno-such-option\n' >/etc/ppp/peers/network
expect "$(dryrun)" 2 "pppd's check refuses a bad option"

# --- Refused profiles write nothing.
for bad in $'username=x\rrecord /tmp/x' 'speed=9600 debug' $'init_string=AT\rATH' device_type=USB; do
  rm -f /etc/ppp/peers/network /etc/ppp/chatscripts/network /etc/ppp/resolv/network \
    /etc/ppp/pap-secrets /etc/ppp/chap-secrets
  profile device_type=SERIAL_DIRECT "$bad"
  "$writer" "$p" >"$work/w.out"
  expect "$?" 1 "refused: $bad ($(cat "$work/w.out"))"
  check "nothing written for $bad" [ -z "$(find /etc/ppp -type f ! -name options)" ]
done

# --- The system's secrets stay when the profile has none, and are never
# removed by the clean-up.
printf 'system secrets\n' >/etc/ppp/pap-secrets
profile device_type=SERIAL_DIRECT
"$writer" "$p" --remove >/dev/null
expect "$(cat /etc/ppp/pap-secrets)" "system secrets" "system PAP secrets kept"
check "own files removed" [ ! -e /etc/ppp/peers/network ] && [ ! -e /etc/ppp/chatscripts/network ]
profile device_type=SERIAL_DIRECT username=ann password=pw
"$writer" "$p" >/dev/null
expect "$(stat -c %a /etc/ppp/pap-secrets /etc/ppp/chap-secrets /etc/ppp/chatscripts/network | tr '\n' ' ')" \
  "600 600 600 " "secret files owner-only"
expect "$(stat -c %a /etc/ppp/peers/network)" 644 "options file mode"

# --- chat runs the scripts against the fake modem.
chat_run() { # MODE: chat's exit status; the modem's log in $work/modem.log
  : >"$work/modem.log"
  rm -f "$work/tty"
  # socat splits its EXEC line at every space: no path goes into it
  (cd "$work" && exec socat PTY,link=tty,raw,echo=0 EXEC:"fake-modem $1 modem.log") &
  local sp=$!
  wait_until 5 '[ -e "$work/tty" ]' || fail "pty for $1"
  /usr/sbin/chat -t 2 -s -S -v -f /etc/ppp/chatscripts/network <"$work/tty" >"$work/tty" \
    2>"$work/chat.err"
  local rc=$?
  # what chat sent last may still be on its way through socat
  [ "$1" = ok ] && wait_until 2 'grep -q "^online\|^password" "$work/modem.log"'
  kill $sp 2>/dev/null
  wait $sp 2>/dev/null
  echo $rc
}
profile device_type=SERIAL_MODEM init_string=ATZ phone=5551234 username=ann "password=p'w" \
  script_length=6 'script_0=Wait_For "ogin:"' script_1=Sent_Username script_2=Sent_Return \
  'script_3=Wait_For "word:"' script_4=Sent_Password script_5=Sent_Return
"$writer" "$p" >/dev/null
expect "$(chat_run ok)" 0 "chat logs in ($(tail -3 "$work/chat.err" | tr '\n' ' '))"
expect "$(cat "$work/modem.log")" "$(printf '%s\n' "command 'ATZ'" "command 'ATDT5551234'" \
  "user 'ann\\n'" "password \"p'w\\n\"")" "what the modem received"
expect "$(chat_run busy)" 4 "BUSY aborts (first ABORT string)"
expect "$(chat_run nocarrier)" 5 "NO CARRIER aborts (second ABORT string)"
expect "$(chat_run error)" 3 "ERROR answers time out"
expect "$(chat_run silent)" 3 "a silent modem times out"
# The init string is chat's own text: several words are several steps.
profile device_type=SERIAL_MODEM "init_string=ATZ OK 'AT E0'" phone=1
"$writer" "$p" >/dev/null
expect "$(chat_run ok)" 0 "an init string of chat words dials"
expect "$(grep -c '^command' "$work/modem.log")" 3 "each init word pair and the dial were sent"
check "the quoted init command was sent whole" grep -q -F "command 'AT E0'" "$work/modem.log"
# An empty init string still keeps chat's pairs in step.
profile device_type=SERIAL_MODEM phone=1
"$writer" "$p" >/dev/null
expect "$(chat_run ok)" 0 "an empty init string dials"
finish
