/* exercise.h - what the fuzz target and the corpus test do with one input. */
#ifndef CALCARD_EXERCISE_H
#define CALCARD_EXERCISE_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
/* Parses, dumps, writes and re-parses one input; aborts when the written
 * text does not parse again. */
void calcard_exercise(const unsigned char *data, size_t size);
#ifdef __cplusplus
}
#endif
#endif
