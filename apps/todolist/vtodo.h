// vtodo.h - to-do items as vCalendar VTODO objects, out and in.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the stored item of key as a VCALENDAR holding one VTODO to stream
// (a key that is not stored gives the default item).
void write_vtodo(int32_t key, FILE *stream);

// Stores every VTODO of the vCalendar file at path as new items. A text
// that fails to parse gives the objects complete before the damage; the
// library's messages go to standard error. Returns 0, or 1 when the file
// could not be read, a non-empty file gave no object, or its VTODOs were
// all refused or could not be written (nothing stored).
int import_vcalendar(const char *path);
