#include "packages/core/app_error.h"
