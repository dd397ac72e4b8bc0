// widgets.h - every widget part of harbel: the indexed and paged browsers, the list
// browser, the pager, the scrolling page group, the about box and beaming.
#ifndef HARBEL_WIDGETS_H
#define HARBEL_WIDGETS_H

#include "harbel/about.h"
#include "harbel/beam.h"
#include "harbel/indexed_browser.h"
#include "harbel/list_browser.h"
#include "harbel/paged_group.h"
#include "harbel/pager.h"

#endif
