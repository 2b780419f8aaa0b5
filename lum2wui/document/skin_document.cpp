#include "lum2wui/document/skin_document.h"
