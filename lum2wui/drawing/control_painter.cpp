#include "lum2wui/include/lum2wui.h"
