#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zarnik::test {

// Names each value-parameterised test after its case's `name`.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace zarnik::test
