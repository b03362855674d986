// evaluator_seams.h - the evaluator's internal exports that tests use: programs never
// see them.
#pragma once
#include "t60runx.h"

// The factory that makes the evaluators of threads that have none yet (null: the
// built-in evaluator); returns the factory replaced.
extern "C" T60_API void* T60_CALL t60_internal_evaluator_factory(void* factory);
// A computed typed-variable object: reading it evaluates the tree.
extern "C" T60_API TslUfo* T60_CALL t60_internal_computed_ufo(void* tree);
