#include "lum2wui/region/region_cutter.h"
