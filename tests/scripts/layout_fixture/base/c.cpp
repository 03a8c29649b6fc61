#include "base/c.h"
#include "base/a.h"
