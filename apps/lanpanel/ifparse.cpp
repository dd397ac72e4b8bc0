// ifparse.cpp - cutting ifconfig and time-command output into the panel's texts.
#include "ifparse.h"

#include <cstring>

const char TIME_MARKER[] = "pelquin";

const char *link_state_text(const char *out) {
    return strstr(out, "UP") ? "is UP" : "is DOWN";
}

namespace {

// Up to n characters from p, stopping at the end of the text.
std::string take(const char *p, size_t n) {
    return std::string(p, strnlen(p, n));
}

// The rest of the line from p, without its newline.
std::string line_from(const char *p) {
    const char *e = strchr(p, '\n');
    return e ? std::string(p, (size_t)(e - p)) : std::string(p);
}

// Copies from skip characters past start through end_mark, plus up to extra more characters. Both
// marks are searched from the beginning of out, and dst is written only when the end mark lies at
// or after the first copied character.
bool classic_span(const char *out, const char *start, const char *end_mark, size_t skip,
                  size_t extra, std::string *dst) {
    const char *s = strstr(out, start);
    const char *e = strstr(out, end_mark);
    if (!s || !e || e < s + skip) return false;
    e += strlen(end_mark);
    *dst = std::string(s + skip, (size_t)(e - s - skip)) + take(e, extra);
    return true;
}

void parse_hwaddr(const char *out, IfStatus *st) {
    const char *p = strstr(out, "HWaddr");
    // Seven passes "HWaddr" and one blank; "ether " already includes its blank, hence 6.
    size_t skip = 7;
    if (!p) {
        p = strstr(out, "ether ");
        skip = 6;
    }
    // The length check keeps p + skip inside the text; 17 characters hold six hex pairs and five
    // colons.
    if (p && strlen(p) >= skip) st->hwaddr = take(p + skip, 17);
}

void parse_flags(const char *out, IfStatus *st) {
    const char *up = strstr(out, "UP");
    if (!up) {
        st->flags = "DOWN";
        return;
    }
    const char *m = strstr(out, "MTU");
    // The match is case-sensitive, so the lower-case "mtu" of the current layout falls through to
    // the flags= branch.
    if (m && m > up) {
        st->flags = std::string(up, (size_t)(m - up));
        return;
    }
    // flags=4163<UP,BROADCAST,RUNNING,MULTICAST>: the names, blank-separated
    // as in the classic layout.
    const char *f = strstr(out, "flags=");
    const char *lt = f ? strchr(f, '<') : nullptr;
    const char *gt = lt ? strchr(lt, '>') : nullptr;
    const char *nl = f ? strchr(f, '\n') : nullptr;
    if (!gt || (nl && gt > nl)) return;
    std::string names(lt + 1, (size_t)(gt - lt - 1));
    for (char &c : names)
        if (c == ',') c = ' ';
    st->flags = names;
}

void parse_mtu(const char *out, IfStatus *st) {
    const char *m = strstr(out, "MTU");
    const char *e = strstr(out, "Metric");
    // Four skips "MTU:"; "MTU:1500  Metric:1" yields "1500" with its two trailing blanks.
    if (m && e && e >= m + 4) {
        st->mtu = std::string(m + 4, (size_t)(e - m - 4));
        return;
    }
    m = strstr(out, " mtu ");
    if (!m) return;
    m += 5;
    st->mtu = std::string(m, strcspn(m, " \t\n"));
}

// Current net-tools print the counters on two lines each:
//   RX packets 12  bytes 936 (936.0 B)
//   RX errors 0  dropped 0  overruns 0  frame 0
void parse_counters(const char *out, const char *dir, std::string *dst) {
    std::string a = std::string(dir) + " packets ";
    std::string b = std::string(dir) + " errors ";
    const char *pa = strstr(out, a.c_str());
    const char *pb = strstr(out, b.c_str());
    if (!pa && !pb) return;
    std::string s = pa ? line_from(pa) : std::string();
    if (pb) s += (s.empty() ? "" : "\n") + line_from(pb);
    *dst = s;
}

} // namespace

void parse_status(const char *out, IfStatus *st) {
    parse_hwaddr(out, st);
    parse_flags(out, st);
    parse_mtu(out, st);
    // The current layout prints "frame 0" without a colon, so classic_span fails there and
    // parse_counters takes over.
    if (!classic_span(out, "RX", "frame:", 0, 1, &st->rx)) parse_counters(out, "RX", &st->rx);
    if (!classic_span(out, "TX", "carrier:", 0, 1, &st->tx)) parse_counters(out, "TX", &st->tx);
}

int split_time_output(const char *out, std::string *server, std::string *local) {
    size_t mlen = strlen(TIME_MARKER);
    for (const char *p = out; (p = strstr(p, TIME_MARKER)) != nullptr; p += mlen) {
        bool starts = p == out || p[-1] == '\n';
        char after = p[mlen];
        // A marker inside a longer line does not count: "xpelquin" and "pelquin2" are both passed
        // over.
        if (!starts || (after != '\n' && after != '\0')) continue;
        *server = std::string(out, (size_t)(p - out));
        *local = after ? std::string(p + mlen + 1) : std::string();
        return 0;
    }
    *server = out;
    local->clear();
    return -1;
}
