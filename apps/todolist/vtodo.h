// vtodo.h - to-do items as vCalendar VTODO objects, out and in.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the stored item of key as a VCALENDAR holding one VTODO to stream
// (a key that is not stored gives the default item).
void write_vtodo(int32_t key, FILE *stream);

// Stores every VTODO of the vCalendar file at path as new items, all in
// one write that stores them all or none (items too large for a record
// are refused and the rest stored). A text that fails to parse gives the
// objects complete before the damage; the library's messages go to
// standard error, followed by "Items stored: N". A CR LF pair in a text
// becomes LF. Returns 0, or 1 when the file could not be read to its end
// (also when part of it was stored), or its VTODOs were all refused or
// could not be written (nothing stored).
int import_vcalendar(const char *path);
