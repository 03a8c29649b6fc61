#include "base/a.h"
#include "base/b.h"
