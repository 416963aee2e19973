#pragma once
// The precompiled header of every C++ test program: the libraries' own and
// GoogleTest.

#include <gtest/gtest.h>

#include "core/net/precompiled.hpp"
