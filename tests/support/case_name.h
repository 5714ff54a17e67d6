// Names the cases of a parameterised test by their `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace corvex::support {

struct case_name {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& param_info) const {
    return param_info.param.name;
  }
};

}  // namespace corvex::support
