/*
 * peer_write.c - writes the objects that the outside reader checks:
 * a to-do calendar as the to-do application builds it, and a card.
 * Usage: calcard_peer_write TODO.vcs CARD.vcf
 */
#include <stdio.h>
#include <string.h>

#include "calcard.h"

static void qp_text(vobject *obj, const char *name, const char *text) {
    vobject_add_prop(vobject_add_prop_text(obj, name, text), "QUOTED-PRINTABLE");
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "Usage: calcard_peer_write TODO.vcs CARD.vcf\n");
        return 1;
    }
    vobject *cal = vobject_new("VCALENDAR");
    vobject_add_prop_text(cal, "VERSION", "1.0");
    vobject *todo = vobject_add_prop(cal, "VTODO");
    vobject_add_prop_text(todo, "DUE", "20020517");
    vobject_add_prop_text(todo, "STATUS", "COMPLETED");
    vobject_add_prop_text(todo, "COMPLETED", "20020518T101500Z");
    qp_text(todo, "ATTACH", "Ask at the shop = counter\nthen home");
    qp_text(todo, "DESCRIPTION",
            "Buy milk; eggs and a loaf of bread from the baker on the corner "
            "of the market square before noon");
    vobject_add_prop_text(todo, "PRIORITY", "2");
    vobject_add_prop_text(todo, "UID", "1015000000");
    vobject_write_file(argv[1], cal);
    vobject_free(cal);

    vobject *card = vobject_new("VCARD");
    vobject_add_prop_text(card, "VERSION", "2.1");
    vobject *n = vobject_add_prop(card, "N");
    /* A ';' inside a field. */
    vobject_add_prop_text(n, "F", "Doe; Smith");
    vobject_add_prop_text(n, "G", "John");
    vobject_add_prop_text(n, "NPRE", "Dr.");
    vobject_add_prop_text(n, "NSUF", "Jr.");
    vobject_add_prop_text(card, "FN", "John Doe");
    vobject *tel = vobject_add_prop_text(card, "TEL", "+1 555 0100");
    vobject_add_prop(tel, "WORK");
    vobject_add_prop(tel, "VOICE");
    vobject_add_prop_text(card, "NOTE", "first line\nsecond line");
    vobject *adr = vobject_add_prop(card, "ADR");
    /* A line end makes the fields quoted-printable; the ';' stays in its
     * field there too. */
    vobject_add_prop_text(adr, "STREET", "Main St. 1; Apt 2\nBack door");
    vobject_add_prop_text(adr, "L", "Town");
    vobject_add_prop_text(adr, "PC", "12345");
    vobject_add_prop_text(vobject_add_prop(card, "ORG"), "ORGNAME", "Acme");
    vobject_write_file(argv[2], card);
    vobject_free(card);
    vobject_clear_names();
    return 0;
}
