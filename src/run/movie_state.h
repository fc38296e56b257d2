// Movie recording: the four frame triggers (tool change, axis change, one block, every update)
// and whether a movie is being recorded (their sum). The settings reader sets them; the worker and
// the view read them. Allocates nothing. Reset by sim_reset_state.
#pragma once

#include <cstdint>

extern int32_t movie_frame_triggers[4];
extern int32_t movie_recording;
