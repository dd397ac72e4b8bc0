// zivu.h - every part of the Zivu kit: the PDA window and its bar, the month
// calendar and the date value.
#ifndef ZIVU_ZIVU_H
#define ZIVU_ZIVU_H

#include "zivu/bar.h"
#include "zivu/calendar.h"
#include "zivu/date.h"
#include "zivu/window.h"

#endif
