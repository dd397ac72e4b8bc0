"""Debian's python3-vobject as the other side of the VTODO mapping.

  vtodo_peer.py read FILE    prints each VTODO's values, one "name=repr" a line
  vtodo_peer.py write FILE   writes a calendar of the VTODOs of the import test
"""
import datetime
import sys

import vobject
from dateutil import tz


def read(path):
    with open(path, newline="") as f:
        raw = f.read()
    if raw.replace("\r\n", "").count("\n"):
        print("bare LF in the file")
    cal = vobject.readOne(raw, allowQP=True)
    print("version=%r" % cal.version.value)
    for todo in cal.vtodo_list:
        for name in ("due", "status", "completed", "attach", "description",
                     "priority", "uid"):
            if hasattr(todo, name):
                v = getattr(todo, name).value
                if isinstance(v, datetime.datetime):
                    v = v.strftime("%Y-%m-%d %H:%M:%S %Z")
                elif isinstance(v, datetime.date):
                    v = v.strftime("%Y-%m-%d")
                print("%s=%r" % (name, v))
        print("--")


def write(path):
    cal = vobject.iCalendar()
    rows = [
        # summary, note, priority, due, completed
        ("Buy milk", "", "2", datetime.date(2002, 5, 17), False),
        ("Call Anna, then Bob", "line one\nline two", "5",
         datetime.datetime(2030, 1, 31, 18, 45, tzinfo=tz.tzutc()), True),
        ("No date", "", "1", None, False),
    ]
    for summary, note, prio, due, done in rows:
        t = cal.add("vtodo")
        t.add("uid").value = "peer-" + prio
        if due is not None:
            t.add("due").value = due
        t.add("description").value = summary
        if note:
            t.add("attach").value = note
        t.add("priority").value = prio
        t.add("status").value = "COMPLETED" if done else "NEEDS-ACTION"
    with open(path, "w", newline="") as f:
        f.write(cal.serialize())


{"read": read, "write": write}[sys.argv[1]](sys.argv[2])
