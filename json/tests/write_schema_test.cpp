#include <gtest/gtest.h>
#include "test_records.hpp"
