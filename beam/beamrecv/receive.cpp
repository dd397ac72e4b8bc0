// receive.cpp - the server's OBEX events, PUT headers and stored files.
#include "receive.h"

#include <orglib/obex_link.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Handles one OBEX connection at a time: receive_event() collects the body of a PUT chunk by
// chunk, and when the request is complete its headers are read and the object is written below
// STORE_DIR. Everything goes through the Connection that current_connection points to, and while
// that is null events are dropped without an answer. Each command gets its default response first,
// which a failed PUT then overrides. The fields describing a stored object change only after a
// successful save, so they hold the last one that succeeded.
Connection *current_connection = nullptr;
status_hook receive_status = nullptr;

// The creator id is not in OpenOBEX's table (its OBEX_HDR_CREATOR is a
// byte-string id); beam objects carry it as a 4-byte value.
static const uint8_t HDR_CREATOR_ID = 0xCF;

// name cut to MAX_STORED_NAME bytes with tag put before its extension (the
// text from its last '.', unless that is its first character), which is
// kept whole unless it leaves no room for the stem: a handler goes by it.
static std::string fit_name(const std::string &name, const std::string &tag) {
    size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string::npos) dot = name.size();
    std::string stem = name.substr(0, dot), ext = name.substr(dot);
    if (ext.size() + tag.size() >= MAX_STORED_NAME) stem = name, ext = "";
    return stem.substr(0, MAX_STORED_NAME - ext.size() - tag.size()) + tag + ext;
}

std::string stored_name(const std::string &name) {
    size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.size() > MAX_STORED_NAME) base = fit_name(base, "");
    if (base.empty() || base == "." || base == ".." || base.find('/') != std::string::npos)
        return "";
    return base;
}

std::string numbered_name(const std::string &name, unsigned n) {
    return fit_name(name, "-" + std::to_string(n));
}

// A header's bytes; OpenOBEX hands an empty header's value as NULL.
static std::string header_bytes(const obex_headerdata_t &hv, uint32_t len) {
    return len && hv.bs ? std::string((const char *)hv.bs, len) : std::string();
}

// Gives the same code for the interim and the final response, replacing what act_on_command() set
// for this request.
static void refuse(obex_object_t *object, int response, const char *why) {
    printf("Refused: %s\n", why);
    OBEX_ObjectSetRsp(object, response, response);
}

// The PUT's headers, then its body stored; belongs to the request event.
static void parse_put(obex_t *handle, obex_object_t *object, Connection *c) {
    uint8_t id;
    obex_headerdata_t hv;
    uint32_t len;
    std::string name, type;
    bool have_name = false;
    uint32_t creator = 0;
    bool bad_name = false, bad_type = false;
    while (OBEX_ObjectGetNextHeader(handle, object, &id, &hv, &len)) {
        switch (id) {
        case OBEX_HDR_BODY:
        case OBEX_HDR_BODY_END:
            // a body not taken by the stream (it always is once streaming)
            c->body = header_bytes(hv, len);
            c->body_seen = true;
            break;
        case OBEX_HDR_NAME:
            if (len > MAX_NAME_BYTES) {
                bad_name = true;
                break;
            }
            name = obex_unicode_text(hv.bs, len);
            have_name = true;
            printf("NAME = %s\n", name.c_str());
            break;
        case OBEX_HDR_TYPE:
            if (len > MAX_TYPE_BYTES) {
                bad_type = true;
                break;
            }
            // null-terminated ASCII; a missing NUL ends at the header's end
            type = header_bytes(hv, len);
            type.resize(strnlen(type.c_str(), type.size()));
            printf("TYPE = %s\n", type.c_str());
            break;
        case OBEX_HDR_LENGTH:
            printf("HEADER_LENGTH = %d\n", (int)hv.bq4);
            if (hv.bq4 > MAX_BODY_BYTES) c->too_big = true;
            break;
        case HDR_CREATOR_ID:
            printf("CREATORID = %#x\n", hv.bq4);
            creator = hv.bq4;
            break;
        default: printf("Skip Unknown Header %#x!\n", id); break;
        }
    }
    if (bad_name) return refuse(object, OBEX_RSP_BAD_REQUEST, "name too long");
    if (bad_type) return refuse(object, OBEX_RSP_BAD_REQUEST, "type too long");
    if (c->too_big) return refuse(object, OBEX_RSP_REQ_ENTITY_TOO_LARGE, "object too large");
    if (!c->body_seen) {
        printf("Got a PUT without a body\n");
        return;
    }
    if (!have_name) {
        printf("Got a PUT without a name. Setting name to %s\n", UNKNOWN_OBJECT_NAME);
        name = UNKNOWN_OBJECT_NAME;
    }
    std::string base = stored_name(name);
    if (base.empty()) return refuse(object, OBEX_RSP_BAD_REQUEST, "no usable file name");
    printf("****** process data object ******\n");
    std::string stored = save_body(base, c->body.data(), c->body.size());
    if (stored.empty()) {
        printf("Can't store %s%s: %s\n", STORE_DIR, base.c_str(), strerror(errno));
        OBEX_ObjectSetRsp(object, OBEX_RSP_INTERNAL_SERVER_ERROR, OBEX_RSP_INTERNAL_SERVER_ERROR);
        return;
    }
    if (stored != base) printf("Stored as %s%s\n", STORE_DIR, stored.c_str());
    c->stored = true;
    c->name = stored;
    c->type = type;
    c->creator = creator;
    c->path = STORE_DIR + stored;
}

// What the server answers to a command, at the hint and at the request.
static void act_on_command(obex_t *handle, obex_object_t *object, int command, Connection *c) {
    switch (command) {
    case OBEX_CMD_CONNECT:
        OBEX_ObjectSetRsp(object, OBEX_RSP_SUCCESS, OBEX_RSP_SUCCESS);
        if (receive_status) receive_status("Receiving");
        break;
    case OBEX_CMD_DISCONNECT:
        OBEX_ObjectSetRsp(object, OBEX_RSP_SUCCESS, OBEX_RSP_SUCCESS);
        if (receive_status) receive_status("Processing");
        break;
    case OBEX_CMD_PUT: OBEX_ObjectSetRsp(object, OBEX_RSP_CONTINUE, OBEX_RSP_SUCCESS); break;
    default:
        OBEX_ObjectSetRsp(object, OBEX_RSP_NOT_IMPLEMENTED, OBEX_RSP_NOT_IMPLEMENTED);
        printf("Unknown command");
        break;
    }
    (void)handle;
    (void)c;
}

void receive_event(obex_t *handle, obex_object_t *object, int mode, int event, int command,
                   int response) {
    Connection *c = current_connection;
    if (!c) return;
    switch (event) {
    case OBEX_EV_PROGRESS: printf("OBEX_EV_PROGRESS\n"); break;
    case OBEX_EV_REQHINT:
        printf("OBEX_EV_REQHINT\n");
        if (command == OBEX_CMD_PUT) {
            // a new object: its body comes as a stream, which takes both
            // endings (Body and End-of-Body)
            c->body.clear();
            c->body_seen = false;
            c->too_big = false;
            OBEX_ObjectReadStream(handle, object, nullptr);
        }
        act_on_command(handle, object, command, c);
        break;
    case OBEX_EV_STREAMAVAIL: {
        const uint8_t *buf = nullptr;
        int n = OBEX_ObjectReadStream(handle, object, &buf);
        c->body_seen = true;
        if (n <= 0 || c->too_big) break;
        if (c->body.size() + (size_t)n > MAX_BODY_BYTES) {
            c->too_big = true;
            c->body.clear();
            c->body.shrink_to_fit();
            break;
        }
        c->body.append((const char *)buf, (size_t)n);
        break;
    }
    case OBEX_EV_REQ:
        printf("OBEX_EV_REQ\n");
        printf("OBEX_EV_REQHINT\n");
        act_on_command(handle, object, command, c);
        if (command == OBEX_CMD_PUT) parse_put(handle, object, c);
        break;
    case OBEX_EV_REQDONE:
        printf("OBEX_EV_REQDONE\n");
        if (command == OBEX_CMD_DISCONNECT) {
            obex_link_disconnect(handle);
            sleep(1);
            c->done = true;
        }
        break;
    case OBEX_EV_LINKERR:
    case OBEX_EV_PARSEERR:
        printf("OBEX_EV_LINKERR\n");
        c->done = true;
        c->link_broken = true;
        break;
    case OBEX_EV_REQCHECK:
    case OBEX_EV_ACCEPTHINT:
    case OBEX_EV_CONTINUE: break; // not known to older peers of this server; nothing to do
    default: printf("Unknown event!\n"); break;
    }
    (void)mode;
    (void)response;
    fflush(stdout);
}
