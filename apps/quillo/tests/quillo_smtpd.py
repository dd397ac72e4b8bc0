"""aiosmtpd's Mailbox handler that refuses recipients named nobody@...,
as a server refuses an unknown user (python3 -m aiosmtpd -c
quillo_smtpd.Refusing DIR, with this folder on PYTHONPATH)."""
from aiosmtpd.handlers import Mailbox


class Refusing(Mailbox):
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("nobody@"):
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"
