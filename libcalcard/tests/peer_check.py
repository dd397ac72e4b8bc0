"""Reads what calcard_peer_write wrote with Debian's python3-vobject and
checks that the values are the ones the library was given."""
import datetime
import sys

import vobject
from dateutil import tz

todo_path, card_path = sys.argv[1], sys.argv[2]
failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


with open(todo_path, newline="") as f:
    raw = f.read()
check("every line ends in CR LF", raw.replace("\r\n", "").count("\n"), 0)
# vCalendar 1.0 and vCard 2.1 fold quoted-printable text with soft breaks.
cal = vobject.readOne(raw, allowQP=True)
check("calendar name", cal.name, "VCALENDAR")
check("version", cal.version.value, "1.0")
todo = cal.vtodo
# The reader takes text as iCalendar 2.0 does, where ',' separates list
# items, so the texts hold none.
for name, want in [("due", datetime.date(2002, 5, 17)),
                   ("status", "COMPLETED"),
                   ("completed",
                    datetime.datetime(2002, 5, 18, 10, 15, tzinfo=tz.tzutc())),
                   ("priority", "2"), ("uid", "1015000000"),
                   ("attach", "Ask at the shop = counter\nthen home"),
                   ("description",
                    "Buy milk; eggs and a loaf of bread from the baker on the "
                    "corner of the market square before noon")]:
    check("VTODO " + name, getattr(todo, name).value, want)

with open(card_path, newline="") as f:
    card = vobject.readOne(f.read(), allowQP=True)
check("card name", card.name, "VCARD")
check("fn", card.fn.value, "John Doe")
n = card.n.value
check("n", (n.family, n.given, n.additional, n.prefix, n.suffix),
      ("Doe; Smith", "John", "", "Dr.", "Jr."))
check("tel", card.tel.value, "+1 555 0100")
check("tel parameters", sorted(card.tel.singletonparams), ["VOICE", "WORK"])
check("note", card.note.value, "first line\nsecond line")
a = card.adr.value
check("adr", (a.box, a.extended, a.street, a.city, a.region, a.code),
      ("", "", "Main St. 1; Apt 2\nBack door", "Town", "", "12345"))
check("org", card.org.value, ["Acme"])

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("python3-vobject read the same values")
