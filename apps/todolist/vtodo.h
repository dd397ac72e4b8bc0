// vtodo.h - to-do items as vCalendar VTODO objects, out and in.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the stored item of key as a VCALENDAR holding one VTODO to stream
// (a key that is not stored gives the default item).
void write_vtodo(int32_t key, FILE *stream);

// Stores every VTODO of the vCalendar file at path as a new item. An
// unreadable file or one without objects imports nothing.
void import_vcalendar(const char *path);
