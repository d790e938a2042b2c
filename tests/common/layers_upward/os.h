// The seam reaching up to the console: the check must refuse it.
#pragma once

#include "platform/console.h"
