#pragma once
// Fixture: the loop's middle, through its header.
#include "base/c.h"
