// Everything of the engine core in one include.
#pragma once
#include "engine/core/curve.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/pool.h"
#include "engine/core/random.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
