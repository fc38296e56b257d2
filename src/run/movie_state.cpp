/*
 * Defines the shared movie-recording flags, with each trigger and recording initially off.
 */
#include "run/movie_state.h"

int32_t movie_frame_triggers[4] = {0, 0, 0, 0};
int32_t movie_recording = 0;
