#pragma once
// Fixture: a lower layer that includes a higher one.
#include "settings/e.h"
