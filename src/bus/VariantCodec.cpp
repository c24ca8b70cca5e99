#include "bus/VariantCodec.h"
