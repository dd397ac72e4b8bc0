# The real mail peers of the quillo tests, for drivers inside a private
# mount and network namespace (private_ns_loopback passed): dovecot (POP3
# on 110, IMAP on 143, STARTTLS with a certificate of a throwaway CA) and
# aiosmtpd on 25. Everything lives under $work; sourced by bash.

# peers_ca: a CA and a certificate for "localhost" signed by it, in $work/tls.
peers_ca() {
  mkdir -p "$work/tls" && cd "$work/tls" || return 1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=quillo-test-ca \
    -keyout ca.key -out ca.crt 2>/dev/null &&
    openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key \
      -out server.csr 2>/dev/null &&
    printf 'subjectAltName=DNS:localhost\n' >ext &&
    openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
      -extfile ext -out server.crt 2>/dev/null
  local rc=$?
  cd - >/dev/null
  return $rc
}

# peers_wait_port PORT: until something listens on 127.0.0.1:PORT (10 s).
peers_wait_port() {
  for _ in $(seq 100); do
    ss -Hltn "sport = :$1" 2>/dev/null | grep -q LISTEN && return 0
    sleep 0.1
  done
  echo "nothing listens on port $1" >&2
  return 1
}

# peers_dovecot USER PASSWORD: dovecot for one account whose mail is the
# maildir $work/mail/USER (owned by nobody); returns when both ports listen.
peers_dovecot() {
  local user=$1 password=$2 d=$work/dovecot
  mkdir -p "$d/run" "$d/state" "$work/mail/$user"/{cur,new,tmp} || return 1
  printf '%s:{PLAIN}%s\n' "$user" "$password" >"$d/passwd"
  cat >"$d/dovecot.conf" <<CONF
base_dir = $d/run
state_dir = $d/state
log_path = $d/dovecot.log
protocols = pop3 imap
listen = 127.0.0.1
ssl = yes
ssl_cert = <$work/tls/server.crt
ssl_key = <$work/tls/server.key
auth_mechanisms = plain login
passdb {
  driver = passwd-file
  args = scheme=PLAIN $d/passwd
}
userdb {
  driver = static
  args = uid=65534 gid=65534 home=$work/mail/%u
}
first_valid_uid = 1
mail_location = maildir:$work/mail/%u
default_internal_user = dovecot
default_login_user = dovenull
pop3_uidl_format = %08Xu%08Xv
service imap-login {
  inet_listener imap {
    port = 143
  }
  inet_listener imaps {
    port = 0
  }
}
service pop3-login {
  inet_listener pop3 {
    port = 110
  }
  inet_listener pop3s {
    port = 0
  }
}
CONF
  chmod 755 "$work" "$work/mail"
  chown -R 65534:65534 "$work/mail"
  dovecot -F -c "$d/dovecot.conf" >>"$d/dovecot.log" 2>&1 &
  dovecot_pid=$!
  peers_wait_port 110 && peers_wait_port 143
}

# peers_seed USER FILE...: each file becomes one new message of USER.
peers_seed() {
  local user=$1 f n=0
  shift
  for f; do
    n=$((n + 1))
    cp "$f" "$work/mail/$user/new/100$n.M$n.quillo-test" || return 1
  done
  chown -R 65534:65534 "$work/mail/$user"
}

# peers_smtpd DIR [HANDLER]: aiosmtpd on 127.0.0.1:25 storing what arrives
# in the maildir DIR, with aiosmtpd's Mailbox handler or HANDLER (a class
# of a module in this folder, e.g. quillo_smtpd.Refusing).
peers_smtpd() {
  # aiosmtpd makes the maildir with its cur, new and tmp.
  PYTHONPATH=$(dirname "${BASH_SOURCE[0]}") /usr/bin/python3 -m aiosmtpd -n -l 127.0.0.1:25 \
    -c "${2:-aiosmtpd.handlers.Mailbox}" "$1" >>"$work/smtpd.log" 2>&1 &
  smtpd_pid=$!
  peers_wait_port 25
}

# peers_stop: ends the servers this shell started.
peers_stop() {
  local p
  for p in ${smtpd_pid:-} ${dovecot_pid:-}; do
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  smtpd_pid= dovecot_pid=
}
