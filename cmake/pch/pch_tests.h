// Precompiled for the units of the tests: the screens' headers and GoogleTest.
#pragma once

#include "pch_widgets.h"

#include <gtest/gtest.h>
